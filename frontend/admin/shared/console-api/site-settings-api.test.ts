import { describe, expect, it } from 'vitest';

import { fakeAdminApi } from '../../../shared/testing/fake-admin-api';
import { saveSiteSettings, settingsOfReply } from './site-settings-api';

describe('saveSiteSettings', () => {
  it('sends exactly ten requests in table order, missing values as empty text', async () => {
    const seen = fakeAdminApi({ 'PATCH /admin/settings': { body: { success: false, message: 'ignored' } } });
    await saveSiteSettings({ site_name: 'Thiên Kiếm', logo_app: '/images/x.png', extra: 'not sent' });
    expect(seen.map((r) => r.body)).toEqual([
      { key: 'site_name', value: 'Thiên Kiếm' },
      { key: 'site_description', value: '' },
      { key: 'logo_app', value: '/images/x.png' },
      { key: 'background_pc', value: '' },
      { key: 'background_mobile', value: '' },
      { key: 'link_pc', value: '' },
      { key: 'link_zalo', value: '' },
      { key: 'link_facebook', value: '' },
      { key: 'link_youtube', value: '' },
      { key: 'link_tiktok', value: '' },
    ]);
  });

  it('stops at a failure of the fourth, after the first three were sent', async () => {
    let sent = 0;
    const seen = fakeAdminApi({
      'PATCH /admin/settings': () => (++sent === 4 ? { status: 400, body: { message: 'Giá trị không hợp lệ' } } : { body: { success: true } }),
    });
    await expect(saveSiteSettings({})).rejects.toMatchObject({ response: { data: { message: 'Giá trị không hợp lệ' } } });
    expect(seen.map((r) => (r.body as { key: string }).key)).toEqual(['site_name', 'site_description', 'logo_app', 'background_pc']);
  });
});

describe('settingsOfReply', () => {
  it.each([
    [{ success: true, settings: { site_name: 'A' } }, { site_name: 'A' }],
    [{ site_name: 'B' }, { site_name: 'B' }],
    [null, {}],
  ])('%j', (reply, held) => {
    expect(settingsOfReply(reply)).toEqual(held);
  });
});
