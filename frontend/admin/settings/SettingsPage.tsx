// Console page of the website settings the player pages show.
import { Save } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';

import { errorReplyMessage } from '../../shared/admin-session/console-request';
import { LoadingBlock } from '../shared/console-kit/LoadingBlock';
import { Spinner } from '../shared/console-kit/Spinner';
import '../shared/console-kit/console-kit.css';
import { notifyError, notifySuccess } from '../../shared/toast';
import { loadSiteSettings, saveSiteSettings, settingText, SITE_SETTINGS, type SettingValues } from '../shared/console-api/site-settings-api';
import './settings.css';

export default function SettingsPage() {
  const [values, setValues] = useState<SettingValues>({});
  const [loading, setLoading] = useState(true);
  const [saving, setSaving] = useState(false);
  const savingRef = useRef(false);

  useEffect(() => {
    let live = true;
    loadSiteSettings()
      .then((held) => live && setValues(held))
      .catch(() => {
        // Silent: the form stays empty.
      })
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, []);

  const save = async () => {
    if (savingRef.current) return;
    savingRef.current = true;
    setSaving(true);
    try {
      await saveSiteSettings(values);
      notifySuccess('Đã lưu cấu hình');
    } catch (failure) {
      notifyError(errorReplyMessage(failure) || 'Có lỗi xảy ra');
    } finally {
      savingRef.current = false;
      setSaving(false);
    }
  };

  if (loading) return <LoadingBlock />;
  return (
    <section className="ck-page" aria-label="Cài đặt Website">
      <form
        className="console-card ck-form"
        onSubmit={(event) => {
          event.preventDefault();
          void save();
        }}
      >
        <div className="console-fields">
          {SITE_SETTINGS.map(({ key, label, input }) => (
            <label key={key} className={input === 'textarea' ? 'console-field console-field--wide' : 'console-field'}>
              {label}
              {input === 'textarea' ? (
                <textarea value={settingText(values[key])} onChange={(e) => setValues({ ...values, [key]: e.target.value })} />
              ) : (
                <input value={settingText(values[key])} onChange={(e) => setValues({ ...values, [key]: e.target.value })} />
              )}
            </label>
          ))}
        </div>
        <div className="console-actions console-actions--end settings-actions">
          <button type="submit" className="button button--gold" disabled={saving}>
            {saving ? <Spinner /> : <Save size={16} aria-hidden="true" />} Lưu cấu hình
          </button>
        </div>
      </form>
    </section>
  );
}
