import { describe, expect, it } from 'vitest';

import {
  bonusMinimumOf,
  bonusOn,
  creditedColumn,
  currencyLabel,
  currencyOf,
  DEFAULT_CONVERSION_TABLE,
  editConversionCell,
  fillPaymentRecord,
  paymentConfigComplete,
  paymentSaveBody,
  paymentSwitchOn,
  qrPreviewUrl,
  readInteger,
  shownRows,
} from './payment-rules';

describe('the on-off rule of the payment switches', () => {
  it.each([
    [undefined, true],
    [null, true],
    ['', true],
    ['  ', true],
    [true, true],
    ['true', true],
    ['yes', true],
    ['bật', true],
    [1, true],
    [false, false],
    ['false', false],
    [' FALSE ', false],
    ['0', false],
    [0, false],
    ['off', false],
    ['Off', false],
    ['no', false],
  ])('%j is %s', (value, on) => {
    expect(paymentSwitchOn(value)).toBe(on);
  });
});

describe('the bonus switch', () => {
  it.each([
    [true, true],
    ['true', true],
    ['1', true],
    [false, false],
    ['TRUE', false],
    ['yes', false],
    [undefined, false],
  ])('%j is %s', (value, on) => {
    expect(bonusOn(value)).toBe(on);
  });
});

describe('currency and credited column', () => {
  it.each([
    [{ payment_game_currency: 'knb' }, 'knb', 'KNB', 'nExtPoint2'],
    [{ payment_game_currency: 'KNB' }, 'knb', 'KNB', 'nExtPoint2'],
    [{ payment_game_currency: 'xu' }, 'xu', 'Xu', 'nExtPoint1'],
    [{ payment_game_currency: 'vang' }, 'xu', 'Xu', 'nExtPoint1'],
    [{}, 'xu', 'Xu', 'nExtPoint1'],
    [{ payment_game_currency: 'knb', payment_knb_column: 'nExtPoint1' }, 'knb', 'KNB', 'nExtPoint1'],
    [{ payment_game_currency: 'xu', payment_xu_column: 'nExtPoint2' }, 'xu', 'Xu', 'nExtPoint2'],
    [{ payment_game_currency: 'knb', payment_knb_column: '' }, 'knb', 'KNB', 'nExtPoint2'],
  ])('%j credits %s (%s) to %s', (record: Record<string, unknown>, currency, label, column) => {
    expect(currencyOf(record.payment_game_currency)).toBe(currency);
    expect(currencyLabel(currencyOf(record.payment_game_currency))).toBe(label);
    expect(creditedColumn(record)).toBe(column);
  });
});

describe('filling the record', () => {
  it('gives the defaults for a server without payment settings', () => {
    const record = fillPaymentRecord(undefined);
    expect(shownRows(record)).toEqual(DEFAULT_CONVERSION_TABLE);
    expect(paymentSwitchOn(record.payment_card_enabled)).toBe(true);
    expect(paymentSwitchOn(record.payment_bank_enabled)).toBe(true);
    expect(creditedColumn(record)).toBe('nExtPoint1');
    expect(paymentConfigComplete(record)).toBe(false);
    expect(record.payment_bank_template).toBe('compact');
    expect(bonusMinimumOf(record)).toBe(100000);
  });

  it('empties the typed key and the clear request whatever the server sent', () => {
    const record = fillPaymentRecord({
      payment_callback_secret: 'leaked',
      clear_payment_callback_secret: true,
      payment_callback_secret_set: true,
      payment_bank_code: 'DEMO',
    });
    expect(record.payment_callback_secret).toBe('');
    expect(record.clear_payment_callback_secret).toBe(false);
    expect(record.payment_callback_secret_set).toBe(true);
    expect(record.payment_bank_code).toBe('DEMO');
  });

  it('never shares the default rows between records', () => {
    const first = fillPaymentRecord({});
    (first.payment_conversion_table as { xu: unknown }[])[0]!.xu = 999;
    expect(shownRows(fillPaymentRecord({}))[0]!.xu).toBe(10);
  });
});

describe('the completeness badge', () => {
  it.each([
    [{ payment_bank_code: 'DEMO', payment_bank_account: '0123', payment_callback_secret_set: true }, true],
    [{ payment_bank_code: 'DEMO', payment_bank_account: '0123', payment_callback_secret_set: 'true' }, true],
    [{ payment_bank_code: 'DEMO', payment_bank_account: '0123', payment_callback_secret: 'khoa-moi' }, true],
    [{ payment_bank_code: 'DEMO', payment_bank_account: '0123', payment_callback_secret: '   ' }, false],
    [{ payment_bank_code: 'DEMO', payment_bank_account: '0123' }, false],
    [{ payment_bank_code: ' ', payment_bank_account: '0123', payment_callback_secret_set: true }, false],
    [{ payment_bank_code: 'DEMO', payment_bank_account: '', payment_callback_secret_set: true }, false],
  ])('%j is complete: %s', (record, complete) => {
    expect(paymentConfigComplete(record)).toBe(complete);
  });
});

describe('conversion table edits', () => {
  it('copies the default rows into an empty held table before the first edit', () => {
    const record = editConversionCell(fillPaymentRecord({ payment_conversion_table: [] }), 2, 'knb', '6');
    const body = paymentSaveBody(record);
    expect(body.payment_conversion_table).toEqual([
      { amount: 10000, xu: 10, knb: 1 },
      { amount: 20000, xu: 20, knb: 2 },
      { amount: 50000, xu: 50, knb: 6 },
      { amount: 100000, xu: 100, knb: 10 },
      { amount: 200000, xu: 200, knb: 20 },
      { amount: 500000, xu: 500, knb: 50 },
    ]);
    expect(DEFAULT_CONVERSION_TABLE[2]!.knb).toBe(5);
  });

  it('drops rows outside 10000..500000 and sends cleared cells as 0', () => {
    const record = editConversionCell(
      fillPaymentRecord({
        payment_conversion_table: [
          { amount: 5000, xu: 5, knb: 0 },
          { amount: 10000, xu: 11, knb: 1 },
          { amount: '500000', xu: 500, knb: 50 },
          { amount: 600000, xu: 600, knb: 60 },
        ],
      }),
      2,
      'xu',
      '',
    );
    expect(paymentSaveBody(record).payment_conversion_table).toEqual([
      { amount: 10000, xu: 11, knb: 1 },
      { amount: 500000, xu: 0, knb: 50 },
    ]);
  });
});

describe('reading integers', () => {
  it.each([
    ['12', 12],
    [' 7 ', 7],
    ['12abc', 12],
    ['1.9', 1],
    ['', 0],
    ['abc', 0],
    [undefined, 0],
    [42, 42],
    [Number.NaN, 0],
  ])('%j reads as %d', (value, expected) => {
    expect(readInteger(value)).toBe(expected);
  });
});

describe('the save body', () => {
  it('normalises every key and never sends the held-key flag', () => {
    const body = paymentSaveBody({
      ...fillPaymentRecord({ payment_callback_secret_set: true }),
      payment_bank_code: ' DEMO ',
      payment_bank_account: ' 0123456789 ',
      payment_bank_template: '   ',
      payment_card_enabled: 'off',
      payment_bank_enabled: '',
      payment_callback_secret: '  sepay-key-1  ',
      clear_payment_callback_secret: true,
      payment_game_currency: 'KNB',
      payment_xu_column: 'Password',
      payment_knb_column: 'nExtPoint1',
      payment_bonus_enabled: '1',
      payment_bonus_min_amount: '200000',
      payment_bonus_type: 'Fixed',
      payment_bonus_value: 'mười',
    });
    expect(body).toMatchObject({
      payment_bank_code: 'DEMO',
      payment_bank_account: '0123456789',
      payment_bank_template: 'compact',
      payment_card_enabled: false,
      payment_bank_enabled: true,
      payment_callback_secret: 'sepay-key-1',
      clear_payment_callback_secret: true,
      payment_game_currency: 'knb',
      payment_xu_column: 'nExtPoint1',
      payment_knb_column: 'nExtPoint1',
      payment_bonus_enabled: true,
      payment_bonus_min_amount: 200000,
      payment_bonus_type: 'percent',
      payment_bonus_value: 0,
    });
    expect(body).not.toHaveProperty('payment_callback_secret_set');
  });

  it('sends an empty key when a key is held and nothing was typed', () => {
    const record = fillPaymentRecord({
      payment_bank_code: 'DEMO',
      payment_bank_account: '0123',
      payment_callback_secret_set: true,
    });
    expect(paymentConfigComplete(record)).toBe(true);
    expect(paymentSaveBody(record).payment_callback_secret).toBe('');
    expect(paymentSaveBody(record).clear_payment_callback_secret).toBe(false);
  });
});

describe('the QR preview URL', () => {
  it.each([
    [
      { payment_bank_code: 'DEMO', payment_bank_account: '0123456789', payment_bank_template: 'compact2' },
      'https://qr.sepay.vn/img?bank=DEMO&acc=0123456789&template=compact2&des=donate%20ABC123XYZ789&showinfo=true',
    ],
    [
      { payment_bank_code: 'Thu Nghiem', payment_bank_account: '12&34', payment_bank_template: '' },
      'https://qr.sepay.vn/img?bank=Thu%20Nghiem&acc=12%2634&template=compact&des=donate%20ABC123XYZ789&showinfo=true',
    ],
    [{ payment_bank_code: 'DEMO', payment_bank_account: '' }, ''],
    [{ payment_bank_code: '', payment_bank_account: '0123' }, ''],
  ])('%j gives %s', (record, url) => {
    expect(qrPreviewUrl(record)).toBe(url);
  });

  it('keeps the query keys in order', () => {
    const url = new URL(qrPreviewUrl({ payment_bank_code: '970422', payment_bank_account: '1' }));
    expect(url.pathname).toBe('/img');
    expect([...url.searchParams.keys()]).toEqual(['bank', 'acc', 'template', 'des', 'showinfo']);
  });
});
