// A console dialog over a dimmed page; a press outside it closes it (see
// closeOnPressOutside).
import { X } from 'lucide-react';
import { useId, type ReactNode } from 'react';

import { closeOnPressOutside } from './press-outside';
import './console-kit.css';

export interface ConsoleDialogProps {
  title: string;
  onClose(): void;
  children: ReactNode;
  /** The action buttons, at the bottom right. */
  actions: ReactNode;
  wide?: boolean;
}

export function ConsoleDialog({ title, onClose, children, actions, wide = false }: ConsoleDialogProps) {
  const titleId = useId();
  return (
    <div className="ck-backdrop" onMouseDown={closeOnPressOutside(onClose)}>
      <div className={wide ? 'ck-dialog ck-dialog--wide' : 'ck-dialog'} role="dialog" aria-modal="true" aria-labelledby={titleId}>
        <header className="ck-dialog__head">
          <h3 id={titleId}>{title}</h3>
          <button type="button" className="ck-icon-button" aria-label="Đóng" onClick={onClose}>
            <X size={18} aria-hidden="true" />
          </button>
        </header>
        <div className="ck-dialog__body">{children}</div>
        <footer className="ck-dialog__actions">{actions}</footer>
      </div>
    </div>
  );
}
