// @vitest-environment node
import { describe, expect, it } from 'vitest';

import {
  gameSiteName,
  isCancelError,
  launchFileName,
  parseFlag,
  scrubSensitiveText,
  showsDownloadOptions,
} from './game-page-logic';

describe('parseFlag', () => {
  it.each([
    [undefined, true, true],
    [null, false, false],
    ['', false, false],
    ['', true, true],
    [true, false, true],
    [false, true, false],
    ['false', true, false],
    [' FALSE ', true, false],
    ['0', true, false],
    [0, true, false],
    ['off', true, false],
    ['No', true, false],
    ['true', false, true],
    ['yes', false, true],
    ['bất kỳ', false, true],
    [1, false, true],
  ])('%j with default %j is %j', (value, fallback, result) => {
    expect(parseFlag(value, fallback)).toBe(result);
  });

  it('defaults to true', () => {
    expect(parseFlag(undefined)).toBe(true);
  });
});

describe('isCancelError', () => {
  it.each([
    ['context canceled', true],
    ['download: Context Canceled', true],
    ['Đã dừng cập nhật', true],
    ['Da dung', true],
    ['operation CANCELLED', true],
    ['download HTTP 404', false],
    ['', false],
    [undefined, false],
  ])('%j is a stop: %j', (text, stop) => {
    expect(isCancelError(text)).toBe(stop);
  });
});

describe('scrubSensitiveText', () => {
  it.each([
    ['download HTTP 404', 'download HTTP 404'],
    ['Get "https://cdn.example/a/game.zip?x=1": EOF', 'Get "[URL đã ẩn]": EOF'],
    ['lỗi tại http://10.0.0.1:8080/list.pak rồi', 'lỗi tại [URL đã ẩn] rồi'],
    ['<a href=https://h/x>link</a>', '<a href=[URL đã ẩn]>link</a>'],
    ['open C:\\Games\\Tavrin\\game.exe: access denied\nnext line', 'open [đường dẫn đã ẩn]\nnext line'],
    ['hai địa chỉ http://a/1 và HTTPS://b/2', 'hai địa chỉ [URL đã ẩn] và [URL đã ẩn]'],
  ])('%j shows as %j', (text, scrubbed) => {
    expect(scrubSensitiveText(text)).toBe(scrubbed);
  });
});

describe('page readings of the configuration', () => {
  it.each([
    [{ clientRootLaunchEnabled: true, clientRootLaunchFileName: 'start.sh', exeName: 'x.exe' }, 'start.sh'],
    [{ clientRootLaunchEnabled: true }, 'game'],
    [{ clientRootLaunchEnabled: false, exeName: 'demo.exe' }, 'demo.exe'],
    [null, 'game.exe'],
  ])('the launch file of %j is %j', (config, name) => {
    expect(launchFileName(config)).toBe(name);
  });

  it.each([
    [' Cổng ', { appTitle: 'App' }, 'Cổng'],
    ['', { appTitle: ' App ' }, 'App'],
    ['  ', null, 'Tavrin'],
  ])('site %j with config %j is named %j', (site, config, name) => {
    expect(gameSiteName(site, config)).toBe(name);
  });

  it.each([
    [{ downloadUrl: 'http://h/full.zip' }, false, true],
    [{ patchDownloadUrl: 'http://h/p.zip' }, false, true],
    [{ downloadUrl: 'http://h/full.zip', showDownloadOptions: false }, false, false],
    [{ downloadUrl: 'http://h/full.zip' }, true, false],
    [{ downloadUrl: '  ' }, false, false],
    [null, false, false],
  ])('download choices for %j (busy %j) show: %j', (config, busy, shown) => {
    expect(showsDownloadOptions(config, busy)).toBe(shown);
  });
});
