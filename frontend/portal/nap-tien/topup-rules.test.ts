// @vitest-environment node
import { describe, expect, it } from 'vitest';

import type { PaymentSettingsRecord } from '../../shared/api/payments-api';
import {
  amountInForce,
  bankPresets,
  conversionPreview,
  countdownTone,
  currencyLabel,
  digitsOnly,
  historyRow,
  isLiveOrder,
  keepSelected,
  offered,
  qrAddress,
  receivedAmount,
  remainingSeconds,
} from './topup-rules';

describe('amountInForce', () => {
  it.each([
    ['', 50000, 50000],
    ['120000', 50000, 120000],
    ['abc', 50000, 0],
    ['12abc', 50000, 12],
    ['0x20', 50000, 0],
    ['1e6', 50000, 1],
    ['-5', 50000, -5],
    [' 7 ', 50000, 7],
    ['', Number.NaN, 0],
  ])('custom %j with preset %d gives %d', (custom, preset, expected) => {
    expect(amountInForce(custom, preset)).toBe(expected);
  });
});

describe('receivedAmount', () => {
  it.each([
    [50000, 80, 40000],
    [50000, undefined, 50000],
    [50000, '', 50000],
    [10000, 85, 8500],
    [33333, 33, 10999],
    [20000, '90', 18000],
    [0, 80, 0],
  ])('%d at rate %j gives %d', (amount, rate, expected) => {
    expect(receivedAmount(amount, rate)).toBe(expected);
  });
});

describe('what is offered', () => {
  it('keeps only entries whose status is 0 as a number', () => {
    const list = [
      { cardKey: 'a', status: 0 },
      { cardKey: 'b', status: '0' },
      { cardKey: 'c', status: 1 },
      { cardKey: 'd' },
      { cardKey: 'e', status: 'x' },
      { cardKey: 'f', status: '' },
    ];
    // An empty status text is the number 0 too.
    expect(offered(list).map((c) => c.cardKey)).toEqual(['a', 'b', 'f']);
    expect(offered(undefined)).toEqual([]);
  });

  it.each([
    [['a', 'b'], 'b', 'b'],
    [['a', 'b'], 'z', 'a'],
    [['a', 'b'], null, 'a'],
    [[], 'a', null],
  ])('among %j with %j selected keeps %j', (keys, current, expected) => {
    expect(keepSelected(keys, current)).toBe(expected);
  });

  it.each([
    [[20000, '100000', 5000, 'x', null, Infinity], [20000, 100000]],
    [[5000], [10000, 20000, 30000, 50000, 100000, 200000, 300000, 500000]],
    [undefined, [10000, 20000, 30000, 50000, 100000, 200000, 300000, 500000]],
  ])('bank presets from %j are %j', (options, expected) => {
    expect(bankPresets(options)).toEqual(expected);
  });
});

describe('conversionPreview', () => {
  const table = [
    { amount: 50000, xu: 100, knb: 10 },
    { amount: '200000', xu: 400, knb: 45 },
    { amount: 100000, knb: 20 },
  ];
  const base: PaymentSettingsRecord = { conversionTable: table };
  it.each<[string, number, PaymentSettingsRecord, ReturnType<typeof conversionPreview>]>([
    ['no row for the amount', 70000, base, null],
    ['no table', 50000, {}, null],
    ['the xu column by default', 50000, base, { base: 100, bonus: 0, total: 100 }],
    ['the knb column in any case', 50000, { ...base, gameCurrency: 'KNB' }, { base: 10, bonus: 0, total: 10 }],
    ['a row amount given as text', 200000, base, { base: 400, bonus: 0, total: 400 }],
    ['a missing column value', 100000, base, { base: 0, bonus: 0, total: 0 }],
    [
      'a fixed bonus',
      50000,
      { ...base, bonus: { enabled: true, type: 'fixed', value: 5000, minAmount: 0 } },
      { base: 100, bonus: 5000, total: 5100 },
    ],
    [
      'a percentage bonus, floored',
      200000,
      { ...base, gameCurrency: 'knb', bonus: { enabled: true, type: 'percent', value: 10, minAmount: 100000 } },
      { base: 45, bonus: 4, total: 49 },
    ],
    [
      'a bonus below its minimum',
      50000,
      { ...base, bonus: { enabled: true, type: 'percent', value: 10, minAmount: 100000 } },
      { base: 100, bonus: 0, total: 100 },
    ],
    [
      'a bonus with no minimum',
      50000,
      { ...base, bonus: { enabled: true, value: 20 } },
      { base: 100, bonus: 20, total: 120 },
    ],
    [
      'no bonus on a zero base',
      100000,
      { ...base, bonus: { enabled: true, type: 'fixed', value: 5000 } },
      { base: 0, bonus: 0, total: 0 },
    ],
    ['a bonus that is off', 50000, { ...base, bonus: { enabled: false, type: 'fixed', value: 5000 } }, { base: 100, bonus: 0, total: 100 }],
  ])('%s', (_, amount, payment, expected) => {
    expect(conversionPreview(amount, payment)).toEqual(expected);
  });

  it.each([
    [{}, 'Xu'],
    [{ gameCurrency: 'Knb' }, 'KNB'],
    [{ gameCurrency: 'knb', gameCurrencyLabel: 'Nguyên Bảo' }, 'Nguyên Bảo'],
  ])('labels %j as %s', (payment, label) => {
    expect(currencyLabel(payment)).toBe(label);
  });
});

describe('the transfer order', () => {
  const now = 1_700_000_000_500;
  it.each([
    [1_700_000_090, 90],
    [1_700_000_000, 0],
    [1_699_999_000, 0],
    [undefined, 0],
  ])('expiring at %j leaves %d s', (expireTime, left) => {
    expect(remainingSeconds(expireTime, now)).toBe(left);
  });

  it.each([
    [{ success: true, transId: 'NH1', expireTime: 1_700_000_090 }, true],
    [{ success: true, transId: 'NH1', expireTime: 1_700_000_000 }, false],
    [{ success: true, expireTime: 1_700_000_090 }, false],
    [{ success: false, transId: 'NH1', expireTime: 1_700_000_090 }, false],
  ])('restored %j is shown: %s', (order, shown) => {
    expect(isLiveOrder(order, now)).toBe(shown);
  });

  it.each([
    [3600, 'green'],
    [61, 'green'],
    [60, 'amber'],
    [31, 'amber'],
    [30, 'red'],
    [0, 'red'],
  ])('%d s left shows %s', (seconds, tone) => {
    expect(countdownTone(seconds)).toBe(tone);
  });

  const info = { bankCode: 'VCB', bankAccount: '0123', transferContent: 'TAVRINAB12' };
  it.each([
    ['its own address first', { qrUrl: 'https://q/own', bankInfo: { ...info, qrUrl: 'https://q/info' } }, 'https://q/own'],
    ['then the bank info address', { bankInfo: { ...info, qrUrl: 'https://q/info' } }, 'https://q/info'],
    [
      'then VietQR from code, account and content',
      { amount: 50000, bankInfo: info },
      'https://img.vietqr.io/image/VCB/0123/50000/TAVRINAB12/qr_only.jpg',
    ],
    ['nothing without a transfer content', { amount: 50000, bankInfo: { ...info, transferContent: '' } }, ''],
    ['nothing without bank info', { amount: 50000 }, ''],
  ])('takes %s', (_, order, address) => {
    expect(qrAddress(order)).toBe(address);
  });
});

describe('historyRow', () => {
  it.each([
    [{ type: 'card', status: '1', amountActual: 50000, amountRequested: 60000 }, 50000, 'Thẻ cào', 'Thành công', 'green'],
    [{ type: 'bank', status: 'success', amountRequested: 100000 }, 100000, 'Ngân hàng', 'Thành công', 'green'],
    [{ type: 'bank', status: '0', amountActual: 0, amountRequested: 20000 }, 20000, 'Ngân hàng', 'Chờ duyệt', 'amber'],
    [{ type: 'card', status: 'pending' }, 0, 'Thẻ cào', 'Chờ duyệt', 'amber'],
    [{ type: 'card', status: '3', amountActual: 10000 }, 10000, 'Thẻ cào', 'Sai mệnh giá', 'orange'],
    [{ type: 'voucher', status: '2', amountRequested: '30000' }, 30000, 'voucher', 'Thất bại', 'red'],
    [{ type: 'bank', status: 1 }, 0, 'Ngân hàng', 'Thành công', 'green'],
  ])('%j: %d, %s, %s (%s)', (tx, amount, typeLabel, statusLabel, tone) => {
    expect(historyRow(tx)).toMatchObject({ amount, typeLabel, statusLabel, tone });
  });

  it.each([
    ['knb', '12', 'KNB', 12],
    ['KNB', 5, 'KNB', 5],
    ['xu', undefined, 'Xu', 0],
    [undefined, 'x', 'Xu', 0],
  ])('currency %j with game amount %j shows %s %d', (gameCurrency, gameAmount, currency, shown) => {
    expect(historyRow({ gameCurrency, gameAmount })).toMatchObject({ currency, gameAmount: shown });
  });
});

describe('digitsOnly', () => {
  it.each([
    ['12-34 56', 15, '123456'],
    ['1234567890123456789', 15, '123456789012345'],
    ['1234567890123456789', 14, '12345678901234'],
    ['abc', 14, ''],
  ])('%j limited to %d gives %j', (text, max, expected) => {
    expect(digitsOnly(text, max)).toBe(expected);
  });
});
