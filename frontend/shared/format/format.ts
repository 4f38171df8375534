// Number, size, date and time texts shown across the player pages.

const groupedNumber = new Intl.NumberFormat('vi-VN');

const isNumber = (n: unknown): n is number => typeof n === 'number' && !Number.isNaN(n);

/** "1.234.567 VNĐ"; "0" when `n` is not a number. */
export function formatCurrency(n: unknown): string {
  return isNumber(n) ? `${groupedNumber.format(n)} VNĐ` : '0';
}

/** "1.234.567"; "0" when `n` is not a number. */
export function formatNumber(n: unknown): string {
  return isNumber(n) ? groupedNumber.format(n) : '0';
}

const BYTE_UNITS: ReadonlyArray<[limit: number, divisor: number, unit: string]> = [
  [1024 ** 2, 1024, 'KB'],
  [1024 ** 3, 1024 ** 2, 'MB'],
];

/** A byte count in B, KB, MB or GB (base 1024, two decimals above bytes). */
export function formatBytes(n: unknown): string {
  if (!isNumber(n)) return '0 B';
  if (n < 1024) return `${n} B`;
  for (const [limit, divisor, unit] of BYTE_UNITS) {
    if (n < limit) return `${(n / divisor).toFixed(2)} ${unit}`;
  }
  return `${(n / 1024 ** 3).toFixed(2)} GB`;
}

/** Counts below this are seconds since the epoch; from here on, milliseconds. */
const MILLISECONDS_FROM = 1e12;

function toDate(value: unknown): Date | null {
  if (value instanceof Date) return value;
  if (typeof value === 'number') {
    return new Date(value < MILLISECONDS_FROM ? value * 1000 : value);
  }
  if (typeof value === 'string') {
    const text = value.trim();
    if (!text) return null;
    if (/^\d+$/.test(text)) return toDate(Number(text));
    return new Date(text);
  }
  return null;
}

const dateTimeFormat = new Intl.DateTimeFormat('vi-VN', {
  year: 'numeric',
  month: '2-digit',
  day: '2-digit',
  hour: '2-digit',
  minute: '2-digit',
});

/**
 * A date, a count (seconds below 10^12, else milliseconds) or a date text, in
 * the Vietnamese locale; "—" when empty or invalid.
 */
export function formatDate(value: unknown): string {
  const date = toDate(value);
  if (!date || Number.isNaN(date.getTime())) return '—';
  return dateTimeFormat.format(date);
}

/** Seconds as "m:ss", floored and never below zero. */
export function formatCountdown(seconds: unknown): string {
  const total = isNumber(seconds) ? Math.max(0, Math.floor(seconds)) : 0;
  return `${Math.floor(total / 60)}:${String(total % 60).padStart(2, '0')}`;
}
