import { Loader2 } from 'lucide-react';
import type { ReactNode } from 'react';

/** A turning ring; `label` names it for assistive technology when nothing else does. */
export function Spinner({ size = 16, label }: { size?: number; label?: string }) {
  return (
    <Loader2
      size={size}
      className="spin"
      {...(label ? { role: 'status', 'aria-label': label } : { 'aria-hidden': true })}
    />
  );
}

/** A spinner centred in the space a page would take. */
export function CenteredSpinner({ label = 'Đang tải' }: { label?: string }) {
  return (
    <div className="console-centered">
      <Spinner size={32} label={label} />
    </div>
  );
}

/** A button's content: a spinner beside `busyText` while busy, else `children`. */
export function BusyContent({ busy, busyText, children }: { busy: boolean; busyText: string; children: ReactNode }) {
  if (!busy) return <>{children}</>;
  return (
    <>
      <Spinner /> {busyText}
    </>
  );
}
