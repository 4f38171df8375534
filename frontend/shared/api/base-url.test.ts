import { afterEach, describe, expect, it, vi } from 'vitest';

import { DEFAULT_API_BASE_URL, getApiBaseUrl, setApiBaseUrl } from './base-url';

afterEach(() => {
  delete window.qvConfig;
  window.localStorage.clear();
  vi.restoreAllMocks();
});

describe('getApiBaseUrl', () => {
  it('takes the bridge value first, then the stored one, then the default, as found', () => {
    expect(getApiBaseUrl()).toBe(DEFAULT_API_BASE_URL);
    expect(DEFAULT_API_BASE_URL).toBe('http://127.0.0.1:8080/api');

    window.localStorage.setItem('qv_api_base_url', 'http://stored/api/');
    expect(getApiBaseUrl()).toBe('http://stored/api/');

    window.qvConfig = { apiBaseUrl: 'http://bridge/api' } as Window['qvConfig'];
    expect(getApiBaseUrl()).toBe('http://bridge/api');

    window.qvConfig = { apiBaseUrl: '' } as Window['qvConfig'];
    expect(getApiBaseUrl()).toBe('http://stored/api/');
  });

  it('skips storage that cannot be read', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('blocked');
    });
    expect(getApiBaseUrl()).toBe(DEFAULT_API_BASE_URL);
  });
});

describe('setApiBaseUrl', () => {
  it.each([
    ['  http://h:9000/api///  ', 'http://h:9000/api'],
    ['http://h/api', 'http://h/api'],
  ])('%j is kept as %j on qvConfig and in storage', (value, cleaned) => {
    expect(setApiBaseUrl(value)).toBe(cleaned);
    expect(window.qvConfig?.apiBaseUrl).toBe(cleaned);
    expect(window.localStorage.getItem('qv_api_base_url')).toBe(cleaned);
    expect(getApiBaseUrl()).toBe(cleaned);
  });

  it.each([['   '], [''], [null], ['///']])('%j changes nothing and gives ""', (value) => {
    expect(setApiBaseUrl(value)).toBe('');
    expect(window.qvConfig).toBeUndefined();
    expect(window.localStorage.getItem('qv_api_base_url')).toBeNull();
  });

  it('keeps the other qvConfig members and survives a failing storage write', () => {
    const getHWID = () => Promise.resolve('X');
    window.qvConfig = { apiBaseUrl: 'old', getHWID } as unknown as Window['qvConfig'];
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('full');
    });
    expect(setApiBaseUrl('http://new/api/')).toBe('http://new/api');
    expect(window.qvConfig?.apiBaseUrl).toBe('http://new/api');
    expect(window.qvConfig?.getHWID).toBe(getHWID);
  });
});
