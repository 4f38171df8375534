import { describe, expect, it } from 'vitest';

import { cellContent, readsAsOne, recordId, rowsOfReply, startingForm, withInput, type RecordTableConfig } from './record-table-rules';

describe('rowsOfReply', () => {
  const a = { ID: 1 };
  const b = { id: 2 };
  it.each([
    ['a plain list', [a, b], [a, b]],
    ['list', { success: true, list: [a] }, [a]],
    ['items before data', { items: [a], data: [b] }, [a]],
    ['rows', { rows: [b] }, [b]],
    ['the first key holding a list', { cards: [a, b] }, [a, b]],
    ['a present key that is not a list', { list: { a }, rows: [b] }, []],
    ['an object without lists', { success: true }, []],
    ['nothing', null, []],
  ])('%s', (_name, body, rows) => {
    expect(rowsOfReply(body)).toEqual(rows);
  });
});

describe('record rules', () => {
  it.each([
    [1, true],
    ['1', true],
    [' 1 ', true],
    [0, false],
    ['0', false],
    ['', false],
    [null, false],
    ['yes', false],
  ])('%j reads as one: %s', (value, expected) => {
    expect(readsAsOne(value)).toBe(expected);
  });

  it('takes ID, else id', () => {
    expect([recordId({ ID: 4, id: 9 }), recordId({ id: 'x' }), recordId({})]).toEqual([4, 'x', undefined]);
  });

  it('shows the display rule, else the value, else "—"', () => {
    const row = { Title: 'Tết', Link: '', Sort: 0 };
    expect(cellContent({ key: 'Title', heading: 'T' }, row)).toBe('Tết');
    expect(cellContent({ key: 'Link', heading: 'L' }, row)).toBe('—');
    expect(cellContent({ key: 'Missing', heading: 'M' }, row)).toBe('—');
    expect(cellContent({ key: 'Sort', heading: 'S' }, row)).toBe('0');
    expect(cellContent({ key: 'Sort', heading: 'S', display: (v) => `#${String(v)}` }, row)).toBe('#0');
  });

  it('sends edited numbers as text and untouched defaults as numbers', () => {
    const config: RecordTableConfig = {
      title: 'Banner',
      endpoint: '/x',
      columns: [],
      fields: [{ key: 'SortOrder', label: 'Thứ tự', input: 'number' }],
      defaults: { IsActive: 1, SortOrder: 0 },
    };
    const fresh = startingForm(config, null);
    expect(fresh).toEqual({ IsActive: 1, SortOrder: 0 });
    expect(withInput(fresh, 'SortOrder', '5')).toEqual({ IsActive: 1, SortOrder: '5' });
    expect(config.defaults).toEqual({ IsActive: 1, SortOrder: 0 });
  });
});
