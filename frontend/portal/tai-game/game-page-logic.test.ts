// @vitest-environment node
import { describe, expect, it } from 'vitest';

import {
  describeCap,
  gameSiteName,
  parseCapInput,
  speedLine,
  isCancelError,
  launchFileName,
  parseFlag,
  scrubSensitiveText,
  showsDownloadOptions,
  NO_PROGRESS_BARS,
  nextProgressBars,
  type ProgressBars,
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

describe('nextProgressBars', () => {
  // An update of four files: each file's start, then its bytes.
  const update: Array<[Record<string, unknown>, number, number, string]> = [
    [{ phase: 'download', percent: 0, message: 'Đang tự cập nhật 4 file...' }, 0, 0, ''],
    [{ phase: 'download', file: 'a.pak', done: 0, total: 4, percent: 0 }, 0, 0, 'a.pak'],
    [{ phase: 'download', downloaded: 500, total: 1000, percent: 50 }, 12, 50, 'a.pak'],
    [{ phase: 'download', downloaded: 1000, total: 1000, percent: 100 }, 25, 100, 'a.pak'],
    [{ phase: 'download', file: 'b.pak', done: 1, total: 4, percent: 25 }, 25, 0, 'b.pak'],
    [{ phase: 'download', downloaded: 75, total: 100, percent: 75 }, 43, 75, 'b.pak'],
    [{ phase: 'download', file: 'c.pak', done: 3, total: 4, percent: 75 }, 75, 0, 'c.pak'],
    [{ phase: 'download', downloaded: 11, total: 100, percent: 11 }, 77, 11, 'c.pak'],
    [{ phase: 'done', percent: 100, message: 'Cập nhật hoàn tất!' }, 100, 100, ''],
  ];

  it('follows an update with an overall bar that only moves forward', () => {
    let bars = NO_PROGRESS_BARS as ProgressBars;
    const seen = update.map(([record]) => {
      bars = nextProgressBars(bars, record);
      return [bars.overall, bars.file, bars.fileName];
    });
    expect(seen).toEqual(update.map(([, overall, file, name]) => [overall, file, name]));
  });

  it.each<[string, Record<string, unknown>, Partial<ProgressBars>]>([
    ['a single download follows its bytes on both bars', { phase: 'download', downloaded: 10, total: 40, percent: 25 }, { overall: 25, file: 25, fileName: '' }],
    ['a download of unknown length stays at 0', { phase: 'download', downloaded: 10, total: -1, percent: 0 }, { overall: 0, file: 0 }],
    ['a check shows its count overall only', { phase: 'check', checked: 3, total: 4, percent: 75 }, { overall: 75, file: 0 }],
    ['a step of a flow resets the file', { percent: 0, message: 'Đang quét file update...' }, { overall: 0, file: 0, fileName: '' }],
    ['a percent out of range is held to 0..100', { percent: 250 }, { overall: 100, file: 100 }],
    ['a record without a percent counts as 0', { phase: 'extract' }, { overall: 0, file: 0 }],
  ])('%s', (_, record, expected) => {
    const during = { overall: 50, file: 30, fileName: 'x', filesDone: 0, filesTotal: 0 };
    expect(nextProgressBars(during, record)).toMatchObject(expected);
  });
});

describe('speedLine', () => {
  it.each([
    [{ speed: 2.4 * 1024 * 1024, secondsLeft: 170 }, '2,4 MB/s · còn 3 phút'],
    [{ speed: 2.4 * 1024 * 1024, secondsLeft: 180 }, '2,4 MB/s · còn 3 phút'],
    [{ speed: 870400, secondsLeft: 45 }, '850 KB/s · còn 45 giây'],
    [{ speed: 1024 * 1024, secondsLeft: 3900 }, '1,0 MB/s · còn 1 giờ 5 phút'],
    [{ speed: 1024 * 1024, secondsLeft: 7200 }, '1,0 MB/s · còn 2 giờ'],
    [{ speed: 0 }, '0 KB/s'],
    [{ speed: 512 * 1024, secondsLeft: -1 }, '512 KB/s'],
    [{ percent: 40, message: 'Đang tải' }, ''],
  ])('%j reads %j', (record, line) => {
    expect(speedLine(record)).toBe(line);
  });
});

describe('the bandwidth cap', () => {
  it.each([
    ['', 0],
    ['  ', 0],
    ['0', 0],
    ['2,5', 2.5],
    ['20', 20],
    ['10000', 10000],
    ['10001', null],
    ['-1', null],
    ['2 MB', null],
    ['abc', null],
  ])('%j is %j', (text, value) => {
    expect(parseCapInput(text)).toBe(value);
  });

  it('describes the cap in force', () => {
    expect(describeCap(0)).toBe('Không giới hạn');
    expect(describeCap(2.5)).toBe('Tối đa 2,5 MB/s');
    expect(describeCap(20)).toBe('Tối đa 20 MB/s');
  });
});
