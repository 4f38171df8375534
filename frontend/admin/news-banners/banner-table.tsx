// The banners page's RecordTable configuration.
import { consoleApiBase } from '../shared/console-api/console-base';
import { resolveAssetUrl } from '../../shared/format/asset-url';
import { readsAsOne, type RecordTableConfig } from '../shared/record-table/record-table-rules';

export const BANNER_TABLE: RecordTableConfig = {
  title: 'Banner',
  endpoint: '/admin/news-banners',
  columns: [
    { key: 'Title', heading: 'Tiêu đề' },
    {
      key: 'Image',
      heading: 'Hình',
      // A stored path lives on the portal's origin, as on the home page; the
      // console's own origin (the launcher's loopback server) has no uploads.
      display: (value) =>
        value ? <img className="ck-thumb" src={resolveAssetUrl(value, consoleApiBase())} alt="" /> : '—',
    },
    { key: 'Link', heading: 'Link' },
    { key: 'SortOrder', heading: 'Thứ tự' },
    {
      key: 'IsActive',
      heading: 'Hiển thị',
      display: (value) => (readsAsOne(value) ? <span className="ck-yes">✓</span> : <span className="ck-no">✗</span>),
    },
  ],
  fields: [
    { key: 'Title', label: 'Tiêu đề' },
    { key: 'Image', label: 'URL hình ảnh' },
    { key: 'Link', label: 'Link khi click' },
    { key: 'SortOrder', label: 'Thứ tự', input: 'number' },
    {
      key: 'IsActive',
      label: 'Hiển thị',
      input: 'choice',
      options: [
        { value: 1, label: 'Có' },
        { value: 0, label: 'Không' },
      ],
    },
  ],
  defaults: { IsActive: 1, SortOrder: 0 },
};
