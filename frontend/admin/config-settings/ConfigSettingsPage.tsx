import { Database, Settings, Shield, Wallet, type LucideIcon } from 'lucide-react';
import { useState, type ReactNode } from 'react';

import { PageHeaderCard } from '../shared/console-kit/PageHeaderCard';
import { CenteredSpinner } from '../shared/console-kit/Spinner';
import '../shared/console-kit/console-kit.css';
import { AdminTab } from './admin-tab/AdminTab';
import { AdvancedTab } from './advanced/AdvancedTab';
import './config-settings.css';
import { MssqlTab } from './mssql/MssqlTab';
import { PaymentTab } from './payment/PaymentTab';
import { useConfigRecords } from './use-config-records';

type TabKey = 'mssql' | 'payment' | 'admin' | 'advanced';

const TABS: readonly { key: TabKey; label: string; icon: LucideIcon }[] = [
  { key: 'mssql', label: 'MSSQL', icon: Database },
  { key: 'payment', label: 'Nạp thẻ', icon: Wallet },
  { key: 'admin', label: 'Admin', icon: Shield },
  { key: 'advanced', label: 'Nâng cao', icon: Settings },
];

/**
 * The portal server's own settings on four tabs. Every tab stays mounted
 * (hidden when not active), so switching tabs, and the reload after an
 * MSSQL save, keep each tab's edits, busy actions and results.
 */
export default function ConfigSettingsPage() {
  const records = useConfigRecords();
  const [tab, setTab] = useState<TabKey>('mssql');
  const panels: Record<TabKey, ReactNode> = {
    mssql: (
      <MssqlTab
        record={records.gameDb}
        defaults={records.gameDbDefaults}
        onChange={records.setGameDb}
        onSaved={() => void records.load()}
      />
    ),
    payment: (
      <PaymentTab
        record={records.payment}
        setRecord={records.setPayment}
        callbackUrl={records.callbackUrl}
        setCallbackUrl={records.setCallbackUrl}
      />
    ),
    admin: <AdminTab web={records.web} setWeb={records.setWeb} app={records.app} setApp={records.setApp} />,
    advanced: (
      <AdvancedTab app={records.app} setApp={records.setApp} advanced={records.advanced} setAdvanced={records.setAdvanced} />
    ),
  };

  return (
    <div className="config-settings">
      {records.loading && <CenteredSpinner label="Đang tải cấu hình" />}
      <div hidden={records.loading}>
        <PageHeaderCard icon={Settings} title="Cấu hình hệ thống">
          <p>Cấu hình MSSQL game, nạp thẻ, admin và các thiết lập nâng cao của server.</p>
        </PageHeaderCard>

        <div className="config-tabs" role="tablist" aria-label="Cấu hình hệ thống">
          {TABS.map(({ key, label, icon: Icon }) => (
            <button
              key={key}
              type="button"
              role="tab"
              id={`config-tab-${key}`}
              aria-controls={`config-panel-${key}`}
              aria-selected={tab === key}
              className={`config-tabs__tab${tab === key ? ' is-active' : ''}`}
              onClick={() => setTab(key)}
            >
              <Icon size={16} aria-hidden="true" />
              {label}
            </button>
          ))}
        </div>

        {TABS.map(({ key }) => (
          <div key={key} role="tabpanel" id={`config-panel-${key}`} aria-labelledby={`config-tab-${key}`} hidden={tab !== key}>
            {panels[key]}
          </div>
        ))}
      </div>
    </div>
  );
}
