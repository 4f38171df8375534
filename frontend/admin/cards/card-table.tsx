// The card types page's RecordTable configuration.
import { readsAsOne, type RecordTableConfig } from '../shared/record-table/record-table-rules';

export const CARD_TABLE: RecordTableConfig = {
  title: 'Thẻ cào',
  endpoint: '/admin/cards',
  columns: [
    { key: 'cardName', heading: 'Tên loại thẻ' },
    { key: 'cardKey', heading: 'Mã', display: (value) => <span className="ck-mono">{String(value ?? '')}</span> },
    { key: 'rate', heading: 'Tỷ lệ (%)' },
    {
      key: 'status',
      heading: 'Trạng thái',
      display: (value) =>
        readsAsOne(value) ? (
          <span className="ck-badge ck-badge--red">Bảo trì</span>
        ) : (
          <span className="ck-badge ck-badge--green">Hoạt động</span>
        ),
    },
  ],
  fields: [
    { key: 'cardName', label: 'Tên loại thẻ' },
    { key: 'cardKey', label: 'Mã (cardKey)' },
    { key: 'rate', label: 'Tỷ lệ thực nhận (%)', input: 'number' },
    {
      key: 'status',
      label: 'Trạng thái',
      input: 'choice',
      options: [
        { value: 0, label: 'Hoạt động' },
        { value: 1, label: 'Bảo trì' },
      ],
    },
  ],
  defaults: { status: 0, rate: 100 },
};
