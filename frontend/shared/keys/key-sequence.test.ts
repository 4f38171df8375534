import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { accountIsConsoleKey, activeConsoleKey, cleanConsoleKey } from './console-key';
import { createKeySequence } from './key-sequence';

describe('console key', () => {
  it.each([
    [' PavLek3 ', 'pavlek3'],
    ['abc 123', ''],
    ['khóa', ''],
    ['', ''],
    [undefined, ''],
  ])('%j cleans to %j', (value, key) => {
    expect(cleanConsoleKey(value)).toBe(key);
  });

  it.each([
    ['Mở@Khóa!', 'pavlek3'],
    ['Secret9', 'secret9'],
    [undefined, 'pavlek3'],
  ])('setting %j makes the page listener answer to %j', (setting, key) => {
    expect(activeConsoleKey(setting)).toBe(key);
  });

  it.each([
    ['pavlek3', 'pavlek3', true],
    ['  PAVLEK3 ', 'pavlek3', true],
    ['pavlek', 'pavlek3', false],
    ['pav lek3', 'pavlek3', false],
    ['', '', false],
    ['anything', '', false],
  ])('account %j against key %j matches: %j', (account, key, match) => {
    expect(accountIsConsoleKey(account, key)).toBe(match);
  });
});

describe('createKeySequence', () => {
  let matches = 0;
  let sequence: ReturnType<typeof createKeySequence>;
  const listener = (event: KeyboardEvent) => sequence.handle(event);

  beforeEach(() => {
    vi.useFakeTimers();
    matches = 0;
    sequence = createKeySequence({ sequence: () => 'ab1', gapMs: 2500, onMatch: () => matches++ });
    window.addEventListener('keydown', listener, true);
  });

  afterEach(() => {
    window.removeEventListener('keydown', listener, true);
    sequence.dispose();
    vi.useRealTimers();
    document.body.innerHTML = '';
  });

  const type = (keys: string, target: EventTarget = document.body, init: KeyboardEventInit = {}) => {
    for (const key of keys) target.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...init }));
  };

  const field = (html: string) => {
    document.body.innerHTML = html;
    return document.body.firstElementChild as HTMLElement;
  };

  it.each([
    ['the page itself', () => document.body, 1],
    ['a text field', () => field('<input>'), 1],
    ['a search field', () => field('<input type="search">'), 1],
    ['a password field', () => field('<input type="password">'), 0],
    ['a multi-line field', () => field('<textarea></textarea>'), 0],
    ['a selection list', () => field('<select></select>'), 0],
    ['an editable element', () => field('<div contenteditable="true"><span>x</span></div>').firstElementChild!, 0],
  ])('typed in %s matches %i time(s)', (_, target, count) => {
    type('xAB1', target());
    expect(matches).toBe(count);
  });

  it('ignores keys with Control held and keys longer than one character', () => {
    type('ab1', document.body, { ctrlKey: true });
    expect(matches).toBe(0);
    type('a');
    document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'Shift', bubbles: true }));
    type('b1');
    expect(matches).toBe(1);
  });

  it('forgets typed keys after the gap', () => {
    type('ab');
    vi.advanceTimersByTime(2600);
    type('1');
    expect(matches).toBe(0);
    type('ab');
    vi.advanceTimersByTime(2400);
    type('1');
    expect(matches).toBe(1);
  });

  it('prevents the default action of the last key', () => {
    type('ab');
    const last = new KeyboardEvent('keydown', { key: '1', bubbles: true, cancelable: true });
    document.body.dispatchEvent(last);
    expect(last.defaultPrevented).toBe(true);
  });
});
