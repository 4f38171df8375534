// @vitest-environment node
import { describe, expect, it } from 'vitest';

import { formatBytes, formatCountdown, formatCurrency, formatDate, formatNumber } from './format';

describe('formatCurrency and formatNumber', () => {
  it.each([
    [1234567, '1.234.567 VNĐ', '1.234.567'],
    [0, '0 VNĐ', '0'],
    [50000, '50.000 VNĐ', '50.000'],
    [undefined, '0', '0'],
    [Number.NaN, '0', '0'],
    ['100', '0', '0'],
  ])('%s gives %s and %s', (n, currency, number) => {
    expect(formatCurrency(n)).toBe(currency);
    expect(formatNumber(n)).toBe(number);
  });
});

describe('formatBytes', () => {
  it.each([
    [undefined, '0 B'],
    ['12', '0 B'],
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1.00 KB'],
    [1536, '1.50 KB'],
    [1_572_864, '1.50 MB'],
    [1_073_741_823, '1024.00 MB'],
    [1_073_741_824, '1.00 GB'],
  ])('%s gives %s', (n, text) => {
    expect(formatBytes(n)).toBe(text);
  });
});

describe('formatDate', () => {
  const seconds = 1_700_000_000;
  const shown = formatDate(new Date(seconds * 1000));

  it('reads the Vietnamese way, with a four-digit year and two-digit fields', () => {
    expect(shown).toMatch(/^\d{2}:\d{2} \d{2}\/\d{2}\/2023$/);
  });

  it.each([
    ['seconds', seconds],
    ['milliseconds', seconds * 1000],
    ['seconds as digits', String(seconds)],
    ['milliseconds as digits', String(seconds * 1000)],
    ['an ISO text', new Date(seconds * 1000).toISOString()],
  ])('gives the same text for %s', (_, value) => {
    expect(formatDate(value)).toBe(shown);
  });

  it.each([[null], [undefined], [''], ['   '], ['không phải ngày'], [new Date(Number.NaN)], [{}]])(
    '%s gives a dash',
    (value) => {
      expect(formatDate(value)).toBe('—');
    },
  );
});

describe('formatCountdown', () => {
  it.each([
    [0, '0:00'],
    [5, '0:05'],
    [59.9, '0:59'],
    [60, '1:00'],
    [605, '10:05'],
    [-3, '0:00'],
    [undefined, '0:00'],
  ])('%s seconds gives %s', (s, text) => {
    expect(formatCountdown(s)).toBe(text);
  });
});
