// Every record of the configuration settings page, loaded together.
import { useCallback, useEffect, useRef, useState } from 'react';

import { errorReplyMessage } from '../../shared/admin-session/console-request';
import { getAppConfig } from '../shared/console-api/app-config-api';
import { getAdvancedSettings, getConsoleWebSettings, getGameDbConfig } from '../shared/console-api/config-settings-api';
import { getPaymentSettings } from '../shared/console-api/payment-settings-api';
import { notifyError } from '../../shared/toast';
import { APP_CONFIG_DEFAULTS, overlayText, WEB_SETTING_DEFAULTS, type TextRecord } from './admin-tab/access-rules';
import { advancedRecordOf, type AdvancedRecord } from './advanced/advanced-record';
import { loadedGameDbRecord, type GameDbRecord } from './mssql/mssql-record';
import { fillPaymentRecord, type PaymentRecord } from './payment/payment-rules';

function objectOr(value: unknown): Record<string, unknown> {
  return value && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
}

export function useConfigRecords() {
  const [loading, setLoading] = useState(true);
  const [gameDb, setGameDb] = useState<GameDbRecord>(() => loadedGameDbRecord({}));
  const [gameDbDefaults, setGameDbDefaults] = useState<Record<string, unknown>>({});
  const [web, setWeb] = useState<TextRecord>(() => ({ ...WEB_SETTING_DEFAULTS }));
  const [app, setApp] = useState<TextRecord>(() => ({ ...APP_CONFIG_DEFAULTS }));
  const [payment, setPayment] = useState<PaymentRecord>(() => fillPaymentRecord(undefined));
  const [callbackUrl, setCallbackUrl] = useState('');
  const [advanced, setAdvanced] = useState<AdvancedRecord>({});
  const mounted = useRef(true);

  /** The five requests at once; a failure keeps the previous records. */
  const load = useCallback(async () => {
    setLoading(true);
    try {
      const [db, webReply, appReply, paymentReply, advancedReply] = await Promise.all([
        getGameDbConfig(),
        getConsoleWebSettings(),
        getAppConfig(),
        getPaymentSettings(),
        getAdvancedSettings(),
      ]);
      if (!mounted.current) return;
      setGameDb(loadedGameDbRecord(db?.config));
      setGameDbDefaults(objectOr(db?.defaults));
      setWeb(overlayText(WEB_SETTING_DEFAULTS, webReply?.settings));
      setApp(overlayText(APP_CONFIG_DEFAULTS, appReply?.config));
      setPayment(fillPaymentRecord(paymentReply?.settings));
      setCallbackUrl(typeof paymentReply?.callbackUrl === 'string' ? paymentReply.callbackUrl : '');
      setAdvanced(advancedRecordOf(advancedReply));
    } catch (failure) {
      if (mounted.current) notifyError(errorReplyMessage(failure) || 'Không tải được cấu hình');
    } finally {
      if (mounted.current) setLoading(false);
    }
  }, []);

  useEffect(() => {
    mounted.current = true;
    void load();
    return () => {
      mounted.current = false;
    };
  }, [load]);

  return {
    loading,
    load,
    gameDb,
    setGameDb,
    gameDbDefaults,
    web,
    setWeb,
    app,
    setApp,
    payment,
    setPayment,
    callbackUrl,
    setCallbackUrl,
    advanced,
    setAdvanced,
  };
}
