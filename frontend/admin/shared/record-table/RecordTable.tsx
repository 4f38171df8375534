// The generic list-and-edit table of the console: one resource's rows, and a
// dialog that creates or edits one record.
import { Plus, Save } from 'lucide-react';
import { useCallback, useRef, useState } from 'react';

import { errorReplyMessage } from '../../../shared/admin-session/console-request';
import { ConsoleDialog } from '../console-kit/ConsoleDialog';
import { DeleteButton, EditButton, ListCard, ListToolbar } from '../console-kit/ListParts';
import { useListLoad } from '../console-kit/use-list-load';
import { useRowDelete } from '../console-kit/use-row-delete';
import { Spinner } from '../console-kit/Spinner';
import { notifyError, notifySuccess } from '../../../shared/toast';
import { createRecord, deleteRecord, listRecords, updateRecord } from '../console-api/record-api';
import {
  cellContent,
  inputText,
  recordId,
  startingForm,
  toolbarCaption,
  withInput,
  type RecordField,
  type RecordRow,
  type RecordTableConfig,
} from './record-table-rules';

type Editing = { row: RecordRow | null; form: RecordRow } | null;

export function RecordTable({ config }: { config: RecordTableConfig }) {
  const { title, endpoint, columns, fields } = config;
  const fetchRows = useCallback(() => listRecords(endpoint), [endpoint]);
  const announceFailure = useCallback(() => notifyError(`Không thể tải ${title}`), [title]);
  const { rows, loading, reload } = useListLoad(fetchRows, announceFailure);
  const [editing, setEditing] = useState<Editing>(null);
  const [saving, setSaving] = useState(false);
  const savingRef = useRef(false);
  const deleteRow = useRowDelete();

  const open = (row: RecordRow | null) => setEditing({ row, form: startingForm(config, row) });

  const save = async () => {
    if (!editing || savingRef.current) return;
    savingRef.current = true;
    setSaving(true);
    try {
      const id = editing.row ? recordId(editing.row) : undefined;
      if (editing.row && id !== undefined) await updateRecord(endpoint, id, editing.form);
      else await createRecord(endpoint, editing.form);
      notifySuccess('Lưu thành công');
      setEditing(null);
      void reload();
    } catch (failure) {
      notifyError(errorReplyMessage(failure) || 'Có lỗi xảy ra');
    } finally {
      savingRef.current = false;
      setSaving(false);
    }
  };

  const remove = (row: RecordRow) => {
    const id = recordId(row);
    if (id === undefined) return;
    deleteRow(String(id), 'Xoá mục này?', async () => {
      try {
        await deleteRecord(endpoint, id);
        notifySuccess('Đã xoá');
        void reload();
      } catch (failure) {
        notifyError(errorReplyMessage(failure) || 'Không thể xoá');
      }
    });
  };

  return (
    <section className="ck-page">
      <ListToolbar caption={toolbarCaption(title)} onReload={() => void reload()} reloading={loading}>
        <button type="button" className="button button--gold" onClick={() => open(null)}>
          <Plus size={16} aria-hidden="true" /> Thêm
        </button>
      </ListToolbar>
      <ListCard
        loading={loading}
        count={rows.length}
        empty="Chưa có dữ liệu."
        headings={[...columns.map((column) => column.heading), 'Hành động']}
      >
        {rows.map((row, index) => (
          <tr key={String(recordId(row) ?? `row-${index}`)}>
            {columns.map((column) => (
              <td key={column.key}>{cellContent(column, row)}</td>
            ))}
            <td>
              <div className="ck-row-actions">
                <EditButton onClick={() => open(row)} />
                <DeleteButton onClick={() => remove(row)} />
              </div>
            </td>
          </tr>
        ))}
      </ListCard>
      {editing ? (
        <ConsoleDialog
          title={`${editing.row ? 'Sửa' : 'Thêm'} ${title}`}
          onClose={() => setEditing(null)}
          actions={
            <>
              <button type="button" className="button" onClick={() => setEditing(null)}>
                Huỷ
              </button>
              <button type="button" className="button button--gold" disabled={saving} onClick={() => void save()}>
                {saving ? <Spinner /> : <Save size={16} aria-hidden="true" />} Lưu
              </button>
            </>
          }
        >
          {fields.map((field) => (
            <FieldInput
              key={field.key}
              field={field}
              value={editing.form[field.key]}
              onInput={(typed) => setEditing((now) => (now ? { ...now, form: withInput(now.form, field.key, typed) } : now))}
            />
          ))}
        </ConsoleDialog>
      ) : null}
    </section>
  );
}

function FieldInput({ field, value, onInput }: { field: RecordField; value: unknown; onInput(typed: string): void }) {
  return (
    <label className="console-field">
      {field.label}
      {field.input === 'choice' ? (
        <select value={inputText(value)} onChange={(event) => onInput(event.target.value)}>
          {field.options.map((option) => (
            <option key={String(option.value)} value={String(option.value)}>
              {option.label}
            </option>
          ))}
        </select>
      ) : (
        <input
          type={field.input === 'number' ? 'number' : 'text'}
          value={inputText(value)}
          onChange={(event) => onInput(event.target.value)}
        />
      )}
    </label>
  );
}
