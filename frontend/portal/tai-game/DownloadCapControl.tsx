import { Gauge } from 'lucide-react';
import { useEffect, useRef, useState, type FormEvent } from 'react';

import { describeCap, parseCapInput } from './game-page-logic';
import type { FlowContext } from './launcher-flows';

const INVALID = 'Nhập số MB/s từ 0 đến 10000 (để trống: không giới hạn)';

const capOf = (answer: unknown): number => {
  const mbps = Number((answer as { mbps?: unknown } | null)?.mbps);
  return Number.isFinite(mbps) && mbps > 0 ? mbps : 0;
};

const failureText = (failure: unknown): string =>
  (failure instanceof Error ? failure.message : typeof failure === 'string' ? failure : '') ||
  'Không lưu được giới hạn tốc độ';

/**
 * The player's bandwidth cap for every download of the launcher. It is kept
 * by the launcher and takes effect at once, on a running download too, so it
 * stays usable while the page is busy.
 */
export function DownloadCapControl({ call }: { call: FlowContext['call'] }) {
  const [cap, setCap] = useState<number | null>(null);
  const [text, setText] = useState('');
  const [error, setError] = useState('');
  const [saving, setSaving] = useState(false);
  const savingRef = useRef(false);

  useEffect(() => {
    let live = true;
    call('getDownloadCap').then(
      (answer) => {
        if (!live) return;
        const mbps = capOf(answer);
        setCap(mbps);
        setText(mbps > 0 ? String(mbps).replace('.', ',') : '');
      },
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [call]);

  const save = async (event: FormEvent) => {
    event.preventDefault();
    if (savingRef.current) return;
    const value = parseCapInput(text);
    if (value === null) {
      setError(INVALID);
      return;
    }
    savingRef.current = true;
    setSaving(true);
    setError('');
    try {
      setCap(capOf(await call('setDownloadCap', value)));
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      savingRef.current = false;
      setSaving(false);
    }
  };

  return (
    <form className="download-cap" aria-label="Giới hạn tốc độ tải" onSubmit={(event) => void save(event)}>
      <label className="field">
        <span>
          <Gauge size={14} aria-hidden="true" /> Giới hạn tốc độ tải (MB/s)
        </span>
        <input
          inputMode="decimal"
          value={text}
          placeholder="Không giới hạn"
          onChange={(event) => setText(event.target.value)}
        />
      </label>
      <div className="download-cap__row">
        <span className="muted" role="status">
          {cap === null ? '' : describeCap(cap)}
        </span>
        <button type="submit" className="button" disabled={saving}>
          Lưu giới hạn
        </button>
      </div>
      {error && (
        <p className="download-cap__error" role="alert">
          {error}
        </p>
      )}
    </form>
  );
}
