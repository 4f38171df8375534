// Console page of the files stored on the portal server.
import { Download, FileText, Upload } from 'lucide-react';
import { useRef, useState, type ChangeEvent } from 'react';

import { errorReplyMessage } from '../../shared/admin-session/console-request';
import { DeleteButton, ListCard, ListToolbar } from '../shared/console-kit/ListParts';
import { useListLoad } from '../shared/console-kit/use-list-load';
import { useRowDelete } from '../shared/console-kit/use-row-delete';
import { Spinner } from '../shared/console-kit/Spinner';
import '../shared/console-kit/console-kit.css';
import { formatDate, formatNumber } from '../../shared/format/format';
import { notifyError, notifySuccess } from '../../shared/toast';
import { deleteFile, listFiles, uploadFile, type StoredFile } from '../shared/console-api/files-api';
import './files.css';

const FILE_HEADINGS = ['Tên file', 'Dung lượng', 'Upload lúc', 'Hành động'];

export default function FilesPage() {
  // A failed load is silent: the list stays as it was.
  const { rows: files, loading, reload: load } = useListLoad(listFiles);
  const [uploading, setUploading] = useState(false);
  const uploadingRef = useRef(false);
  const picker = useRef<HTMLInputElement>(null);
  const deleteRow = useRowDelete();

  const onPicked = async (event: ChangeEvent<HTMLInputElement>) => {
    const input = event.currentTarget;
    const file = input.files?.[0];
    if (!file || uploadingRef.current) return;
    uploadingRef.current = true;
    setUploading(true);
    try {
      await uploadFile(file);
      notifySuccess('Upload thành công');
      void load();
    } catch (failure) {
      notifyError(errorReplyMessage(failure) || 'Upload thất bại');
    } finally {
      uploadingRef.current = false;
      setUploading(false);
      // Cleared so that the same file can be picked again.
      input.value = '';
    }
  };

  const remove = (file: StoredFile) => {
    const id = file.id;
    if (id === undefined) return;
    deleteRow(String(id), 'Xoá file này?', async () => {
      try {
        await deleteFile(id);
        notifySuccess('Đã xoá');
        void load();
      } catch {
        notifyError('Không thể xoá');
      }
    });
  };

  return (
    <section className="ck-page">
      <ListToolbar caption="Quản lý files (upload, lưu trữ)">
        <input ref={picker} type="file" hidden aria-label="Chọn file" onChange={(e) => void onPicked(e)} />
        <button type="button" className="button button--gold" disabled={uploading} onClick={() => picker.current?.click()}>
          {uploading ? <Spinner /> : <Upload size={16} aria-hidden="true" />} Upload file
        </button>
      </ListToolbar>
      <ListCard loading={loading} count={files.length} empty="Chưa có file nào." headings={FILE_HEADINGS}>
        {files.map((file, index) => (
          <tr key={String(file.id ?? `file-${index}`)}>
            <td>
              <span className="files-name">
                <FileText size={16} aria-hidden="true" /> {file.name}
              </span>
            </td>
            <td>{formatNumber(file.size)} bytes</td>
            <td>{file.createdAt ? formatDate(file.createdAt) : '—'}</td>
            <td>
              <div className="ck-row-actions">
                <a
                  className="ck-icon-button"
                  href={file.href}
                  target="_blank"
                  rel="noopener noreferrer"
                  aria-label={`Tải ${file.name}`}
                  title="Tải xuống"
                >
                  <Download size={16} aria-hidden="true" />
                </a>
                <DeleteButton label={`Xoá ${file.name}`} onClick={() => remove(file)} />
              </div>
            </td>
          </tr>
        ))}
      </ListCard>
    </section>
  );
}
