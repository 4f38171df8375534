import { useEffect, useRef, useState } from 'react';

import type { Progress } from '../host/bridge-types';
import { coalescePerFrame } from '../host/next-frame';
import { followProgress } from '../host/progress-feed';
import './self-update-overlay.css';

const ERROR_VISIBLE_MS = 5000;

interface Shown {
  record: Progress;
  failed: boolean;
}

/** The record's percent as a number from 0 to 100 (0 when it is not a number). */
export function overlayPercent(value: unknown): number {
  const n = typeof value === 'number' ? value : Number(value);
  if (!Number.isFinite(n)) return 0;
  return Math.min(100, Math.max(0, n));
}

/**
 * Covers the window while the launcher replaces itself. It cannot be
 * dismissed; a failure stays for five seconds, then the overlay goes.
 */
export function SelfUpdateOverlay() {
  const [shown, setShown] = useState<Shown | null>(null);
  const latest = useRef<Shown | null>(null);

  useEffect(() => {
    let hideTimer: ReturnType<typeof setTimeout> | null = null;
    const stopHide = () => {
      if (hideTimer !== null) clearTimeout(hideTimer);
      hideTimer = null;
    };
    const frame = coalescePerFrame(() => setShown(latest.current));

    const stop = followProgress((record) => {
      if (!record || typeof record !== 'object') return;
      if (record.phase === 'self-update') {
        stopHide();
        latest.current = { record, failed: false };
        frame.request();
      } else if (record.phase === 'self-update-error') {
        stopHide();
        latest.current = { record, failed: true };
        frame.request();
        hideTimer = setTimeout(() => {
          hideTimer = null;
          latest.current = null;
          frame.request();
        }, ERROR_VISIBLE_MS);
      }
    });
    return () => {
      stop();
      stopHide();
      frame.cancel();
    };
  }, []);

  if (!shown) return null;
  const percent = overlayPercent(shown.record.percent);
  const message = typeof shown.record.message === 'string' && shown.record.message ? shown.record.message : '';
  return (
    <div
      className={`self-update${shown.failed ? ' self-update--error' : ''}`}
      role="alertdialog"
      aria-modal="true"
      aria-labelledby="self-update-title"
      aria-describedby="self-update-message"
    >
      <div className="self-update__panel">
        <div className="self-update__spinner" aria-hidden="true" />
        <h2 id="self-update-title">Đang cập nhật launcher</h2>
        <p className="self-update__note">Vui lòng không tắt ứng dụng cho đến khi cập nhật hoàn tất.</p>
        <p id="self-update-message" className="self-update__message">
          {message || 'Đang chuẩn bị...'}
        </p>
        <div className="self-update__percent">{percent}%</div>
        <div
          className="self-update__track"
          role="progressbar"
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={percent}
          aria-label="Tiến độ cập nhật launcher"
        >
          <div className="self-update__bar" style={{ width: `${percent}%` }} />
        </div>
      </div>
    </div>
  );
}
