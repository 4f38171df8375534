import { AlertCircle, Eye, EyeOff } from 'lucide-react';
import { useEffect, useId, useRef, useState, type FormEvent } from 'react';
import { Link, useNavigate } from 'react-router-dom';

import { useAdminAuth } from '../../shared/admin-session/AdminAuthProvider';
import { CONSOLE_HOME_DOCUMENT, documentNavigation } from '../../shared/admin-session/document-navigation';
import { errorReplyMessage } from '../../shared/admin-session/console-request';
import { BusyContent } from '../shared/console-kit/Spinner';
import '../shared/console-kit/console-kit.css';
import { resolveAssetUrl } from '../../shared/format/asset-url';
import { useWebSetting } from '../../shared/settings/WebSettingProvider';

/** How long the success state shows before the console loads afresh. */
export const LOGIN_RELOAD_DELAY_MS = 800;

/** The console's sign-in page, outside the console frame. */
export default function AdminLoginPage() {
  const { isAuthenticated, login } = useAdminAuth();
  const { settings } = useWebSetting();
  const navigate = useNavigate();
  const userId = useId();
  const passwordId = useId();

  const [username, setUsername] = useState('');
  const [password, setPassword] = useState('');
  const [showPassword, setShowPassword] = useState(false);
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const [logoFailed, setLogoFailed] = useState(false);
  // Refuses a second submit at once, before the busy state has rendered.
  const submitting = useRef(false);

  useEffect(() => {
    if (isAuthenticated) navigate(CONSOLE_HOME_DOCUMENT, { replace: true });
  }, [isAuthenticated, navigate]);

  const logo = resolveAssetUrl(settings.logo_app || '/images/logo_app.png');

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (submitting.current) return;
    submitting.current = true;
    setError('');
    setBusy(true);
    try {
      const answer = await login(username, password);
      if (answer?.success === true) {
        // A full load of the console, whatever this page shows meanwhile.
        window.setTimeout(() => documentNavigation.replace(CONSOLE_HOME_DOCUMENT), LOGIN_RELOAD_DELAY_MS);
      } else {
        setError((typeof answer?.message === 'string' && answer.message) || 'Đăng nhập thất bại');
      }
    } catch (failure) {
      setError(errorReplyMessage(failure) || 'Không thể kết nối hệ thống');
    } finally {
      submitting.current = false;
      setBusy(false);
    }
  };

  return (
    <main className="console-login">
      <section className="console-login__card">
        <div className="console-login__head">
          {!logoFailed && logo && <img src={logo} alt="" onError={() => setLogoFailed(true)} />}
          <h1>Admin Panel</h1>
          <p>Đăng nhập quản trị hệ thống</p>
        </div>
        {error && (
          <div className="console-box console-box--error" role="alert">
            <AlertCircle size={18} aria-hidden="true" />
            <p>{error}</p>
          </div>
        )}
        <form onSubmit={(event) => void submit(event)}>
          <div className="console-field">
            <label className="console-field__label" htmlFor={userId}>
              Tài khoản Admin
            </label>
            <input
              id={userId}
              className="console-input"
              type="text"
              required
              placeholder="Tài khoản..."
              autoComplete="username"
              value={username}
              onChange={(event) => setUsername(event.target.value)}
            />
          </div>
          <div className="console-field">
            <label className="console-field__label" htmlFor={passwordId}>
              Mật khẩu
            </label>
            <div className="console-password">
              <input
                id={passwordId}
                className="console-input"
                type={showPassword ? 'text' : 'password'}
                required
                placeholder="Mật khẩu..."
                autoComplete="current-password"
                value={password}
                onChange={(event) => setPassword(event.target.value)}
              />
              <button
                type="button"
                aria-label={showPassword ? 'Ẩn mật khẩu' : 'Hiện mật khẩu'}
                aria-pressed={showPassword}
                onClick={() => setShowPassword((shown) => !shown)}
              >
                {showPassword ? <EyeOff size={18} aria-hidden="true" /> : <Eye size={18} aria-hidden="true" />}
              </button>
            </div>
          </div>
          <button type="submit" className="button button--gold button--wide" disabled={busy}>
            <BusyContent busy={busy} busyText="Đang đăng nhập...">
              Đăng Nhập
            </BusyContent>
          </button>
        </form>
      </section>
      <Link to="/" className="console-login__back">
        ← Quay lại trang chủ
      </Link>
    </main>
  );
}
