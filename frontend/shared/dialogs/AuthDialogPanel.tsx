import { X } from 'lucide-react';
import { useEffect, useId, useLayoutEffect, useState, type FormEvent, type MouseEvent } from 'react';
import { Link, useNavigate } from 'react-router-dom';

import { answerMessage } from '../api/player-api';
import { CONSOLE_LOGIN_PATH, accountIsConsoleKey } from '../keys/console-key';
import type { AuthTab } from '../api/auth-modal-event';
import { useAuth } from '../session/AuthProvider';
import { useWebSetting } from '../settings/WebSettingProvider';
import { isSwitchOn } from '../settings/web-settings';
import { notifySuccess } from '../toast';
import './auth-dialog.css';

const NO_CONNECTION = 'Không thể kết nối hệ thống';

/** The register tab only while registration is open. */
const shownTab = (wanted: AuthTab, registrationOn: boolean): AuthTab =>
  wanted === 'register' && registrationOn ? 'register' : 'login';

/** Opens the mounted dialog on a tab; set by the dialog while it is mounted. */
export type OpenDialog = (tab: AuthTab) => void;

export interface AuthDialogPanelProps {
  /** The tab the order that loaded the dialog asked for: it mounts open on it. */
  firstTab: AuthTab;
  /** Where the dialog puts its opener, so later orders reach it at once. */
  opener: { current: OpenDialog | null };
}

/**
 * The sign-in and register dialog: mounted open by the first order, opened
 * by later ones through `opener`; its fields keep their values while it is
 * closed.
 */
export function AuthDialogPanel({ firstTab, opener }: AuthDialogPanelProps) {
  const { settings } = useWebSetting();
  const { login, register } = useAuth();
  const navigate = useNavigate();
  const titleId = useId();

  const registrationOn = isSwitchOn(settings.registration_enabled);
  const consoleLinkShown = isSwitchOn(settings.show_admin_login_url);
  const consoleKey = (settings.admin_secure_key ?? 'pavlek3').toLowerCase();

  const [open, setOpen] = useState(true);
  const [tab, setTab] = useState<AuthTab>(() => shownTab(firstTab, registrationOn));
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const [account, setAccount] = useState('');
  const [password, setPassword] = useState('');
  const [email, setEmail] = useState('');
  const [phone, setPhone] = useState('');

  // An order is applied in its own event, as a listener would: a sign-in
  // refused with 401 orders the dialog open before the refusal's message is
  // set, and the message stays. A change of the setting swaps the opener
  // within one commit.
  useLayoutEffect(() => {
    opener.current = (wanted) => {
      setTab(shownTab(wanted, registrationOn));
      setError('');
      setOpen(true);
    };
    return () => {
      opener.current = null;
    };
  }, [opener, registrationOn]);

  useEffect(() => {
    if (!registrationOn && tab === 'register') {
      setTab('login');
      setError('');
    }
  }, [registrationOn, tab]);

  const close = () => {
    setOpen(false);
    setError('');
  };

  const goToConsole = () => {
    setOpen(false);
    navigate(CONSOLE_LOGIN_PATH);
  };

  const switchTab = (next: AuthTab) => {
    setTab(next);
    setError('');
  };

  const onAccountChange = (value: string) => {
    setAccount(value);
    if (accountIsConsoleKey(value, consoleKey)) goToConsole();
  };

  const signIn = async () => {
    setError('');
    setBusy(true);
    try {
      const answer = await login({ account, password });
      if (answer?.success === true) {
        notifySuccess('Đăng nhập thành công');
        close();
      } else {
        setError(answer?.message || 'Đăng nhập thất bại');
      }
    } catch (failure) {
      setError(answerMessage(failure) || NO_CONNECTION);
    } finally {
      setBusy(false);
    }
  };

  const signUp = async () => {
    setError('');
    if (!registrationOn) {
      setTab('login');
      setError('Hệ thống đang tắt đăng ký tài khoản');
      return;
    }
    setBusy(true);
    try {
      const answer = await register({ account, password, email, phone });
      if (answer?.success === true) {
        notifySuccess('Đăng ký thành công, vui lòng đăng nhập');
        setTab('login');
      } else {
        setError(answer?.message || 'Đăng ký thất bại');
      }
    } catch (failure) {
      setError(answerMessage(failure) || NO_CONNECTION);
    } finally {
      setBusy(false);
    }
  };

  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    if (tab === 'login') {
      if (accountIsConsoleKey(account, consoleKey)) goToConsole();
      else void signIn();
    } else {
      void signUp();
    }
  };

  const onBackdrop = (event: MouseEvent) => {
    if (event.target === event.currentTarget) close();
  };

  if (!open) return null;
  const isLogin = tab === 'login';
  const title = isLogin ? 'Đăng nhập' : 'Đăng ký';

  return (
    <div className="auth-backdrop" onClick={onBackdrop} data-testid="auth-backdrop">
      <div className="auth-dialog" role="dialog" aria-modal="true" aria-labelledby={titleId}>
        <div className="auth-dialog__head">
          <h2 id={titleId}>{title}</h2>
          <button type="button" className="auth-dialog__close" aria-label="Đóng" title="Đóng" onClick={close}>
            <X size={18} aria-hidden="true" />
          </button>
        </div>

        <div className="auth-dialog__tabs" role="tablist">
          <button type="button" role="tab" aria-selected={isLogin} onClick={() => switchTab('login')}>
            Đăng nhập
          </button>
          {registrationOn && (
            <button type="button" role="tab" aria-selected={!isLogin} onClick={() => switchTab('register')}>
              Đăng ký
            </button>
          )}
        </div>

        {error && (
          <div className="auth-dialog__error" role="alert">
            {error}
          </div>
        )}

        <form className="auth-dialog__form" onSubmit={onSubmit}>
          <label>
            <span>Tài khoản</span>
            <input
              type="text"
              name="account"
              required
              autoFocus
              autoComplete="username"
              placeholder="Tài khoản..."
              value={account}
              onChange={(event) => onAccountChange(event.target.value)}
            />
          </label>
          <label>
            <span>Mật khẩu</span>
            <input
              type="password"
              name="password"
              required
              autoComplete={isLogin ? 'current-password' : 'new-password'}
              placeholder="Mật khẩu..."
              value={password}
              onChange={(event) => setPassword(event.target.value)}
            />
          </label>
          {!isLogin && (
            <>
              <label>
                <span>Email</span>
                <input
                  type="email"
                  name="email"
                  required
                  autoComplete="email"
                  placeholder="ban@vidu.vn"
                  value={email}
                  onChange={(event) => setEmail(event.target.value)}
                />
              </label>
              <label>
                <span>Số điện thoại</span>
                <input
                  type="tel"
                  name="phone"
                  autoComplete="tel"
                  placeholder="0123456789"
                  value={phone}
                  onChange={(event) => setPhone(event.target.value)}
                />
              </label>
            </>
          )}
          <button type="submit" className="auth-dialog__submit" disabled={busy}>
            {busy ? 'Đang xử lý...' : isLogin ? 'Đăng Nhập' : 'Đăng Ký'}
          </button>
        </form>

        <div className="auth-dialog__foot">
          {isLogin ? (
            registrationOn ? (
              <p>
                Chưa có tài khoản?{' '}
                <button type="button" className="auth-dialog__switch" onClick={() => switchTab('register')}>
                  Đăng ký ngay
                </button>
              </p>
            ) : (
              <p>Đăng ký tài khoản đang tạm đóng.</p>
            )
          ) : (
            <p>
              Đã có tài khoản?{' '}
              <button type="button" className="auth-dialog__switch" onClick={() => switchTab('login')}>
                Đăng nhập
              </button>
            </p>
          )}
          {isLogin && consoleLinkShown && (
            <Link to={CONSOLE_LOGIN_PATH} className="auth-dialog__console" onClick={() => setOpen(false)}>
              Đăng nhập Admin Panel →
            </Link>
          )}
        </div>
      </div>
    </div>
  );
}
