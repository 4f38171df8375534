// Console page of the news posts: the list, and a dialog that writes or edits
// one post with the rich-text editor.
import { FileText, ImageDown, Plus, Send } from 'lucide-react';
import { useCallback, useRef, useState } from 'react';

import { errorReplyMessage } from '../../shared/admin-session/console-request';
import { ConsoleDialog } from '../shared/console-kit/ConsoleDialog';
import { DeleteButton, EditButton, ListCard, ListToolbar } from '../shared/console-kit/ListParts';
import { useListLoad } from '../shared/console-kit/use-list-load';
import { useRowDelete } from '../shared/console-kit/use-row-delete';
import { Spinner } from '../shared/console-kit/Spinner';
import { formatDate } from '../../shared/format/format';
import { readsAsOne, recordId } from '../shared/record-table/record-table-rules';
import { notifyError, notifySuccess } from '../../shared/toast';
import { RichTextEditor } from './editor/RichTextEditor';
import { fieldText, newPostForm, POST_CATEGORIES } from './post-form';
import { uploadPostImage } from '../shared/console-api/post-images-api';
import { deletePost, listPosts, savePost, type PostRecord } from '../shared/console-api/news-posts-api';

type Editing = { row: PostRecord | null; form: PostRecord } | null;

const POST_HEADINGS = ['ID', 'Tiêu đề', 'Danh mục', 'HOT', 'Ngày', 'Hành động'];

export default function NewsPostsPage() {
  // A failed load is silent: the list stays as it was.
  const { rows: posts, loading, reload } = useListLoad(listPosts);
  const [editing, setEditing] = useState<Editing>(null);
  const deleteRow = useRowDelete();

  const remove = (post: PostRecord) => {
    const id = recordId(post);
    if (id === undefined) return;
    deleteRow(String(id), `Xoá bài "${fieldText(post.Title)}"?`, async () => {
      try {
        await deletePost(id);
        notifySuccess('Đã xoá');
        void reload();
      } catch (failure) {
        notifyError(errorReplyMessage(failure) || 'Không thể xoá');
      }
    });
  };

  return (
    <section className="ck-page">
      <ListToolbar caption="Quản lý bài viết" onReload={() => void reload()} reloading={loading}>
        <button type="button" className="button button--gold" onClick={() => setEditing({ row: null, form: newPostForm() })}>
          <Plus size={16} aria-hidden="true" /> Viết bài
        </button>
      </ListToolbar>
      <ListCard loading={loading} count={posts.length} empty="Chưa có bài viết nào." headings={POST_HEADINGS}>
        {posts.map((post, index) => (
          <tr key={String(recordId(post) ?? `post-${index}`)}>
            <td>#{fieldText(post.ID)}</td>
            <td>
              <span className="ck-one-line" title={fieldText(post.Title)}>
                {fieldText(post.Title)}
              </span>
            </td>
            <td>
              <span className="ck-badge">{fieldText(post.Category)}</span>
            </td>
            <td>{post.IsHot === 1 ? <span className="ck-badge ck-badge--red">HOT</span> : '—'}</td>
            <td>{post.createdAt ? formatDate(post.createdAt) : '—'}</td>
            <td>
              <div className="ck-row-actions">
                <EditButton onClick={() => setEditing({ row: post, form: { ...post } })} />
                <DeleteButton onClick={() => remove(post)} />
              </div>
            </td>
          </tr>
        ))}
      </ListCard>
      {editing ? (
        <PostDialog
          editing={editing}
          onChange={(form) => setEditing((now) => (now ? { ...now, form } : now))}
          onClose={() => setEditing(null)}
          onSaved={() => {
            setEditing(null);
            void reload();
          }}
        />
      ) : null}
    </section>
  );
}

interface PostDialogProps {
  editing: NonNullable<Editing>;
  onChange(form: PostRecord): void;
  onClose(): void;
  onSaved(): void;
}

function PostDialog({ editing, onChange, onClose, onSaved }: PostDialogProps) {
  const { row, form } = editing;
  const [saving, setSaving] = useState(false);
  const [storingImage, setStoringImage] = useState(false);
  const busy = useRef({ saving: false, storing: false });
  // The editor reports on every keystroke; the latest form is read from here.
  const formRef = useRef(form);
  formRef.current = form;

  const set = useCallback(
    (key: string, value: unknown) => {
      formRef.current = { ...formRef.current, [key]: value };
      onChange(formRef.current);
    },
    [onChange],
  );
  const onContent = useCallback((html: string) => set('Content', html), [set]);

  const storeImage = async () => {
    if (busy.current.storing) return;
    const link = fieldText(form.Image).trim();
    if (!link) {
      notifyError('Vui lòng nhập link ảnh');
      return;
    }
    busy.current.storing = true;
    setStoringImage(true);
    try {
      const url = await uploadPostImage(link);
      set('Image', url);
      notifySuccess('Đã lưu ảnh vào server');
    } catch (failure) {
      notifyError((failure instanceof Error && failure.message) || 'Không lưu được ảnh');
    } finally {
      busy.current.storing = false;
      setStoringImage(false);
    }
  };

  const save = async () => {
    if (busy.current.saving) return;
    busy.current.saving = true;
    setSaving(true);
    try {
      await savePost(formRef.current, row ? recordId(row) : undefined);
      notifySuccess('Lưu thành công');
      onSaved();
    } catch (failure) {
      notifyError(errorReplyMessage(failure) || 'Có lỗi');
    } finally {
      busy.current.saving = false;
      setSaving(false);
    }
  };

  return (
    <ConsoleDialog
      wide
      title={row ? 'Sửa bài viết' : 'Viết bài mới'}
      onClose={onClose}
      actions={
        <>
          <button type="button" className="button" onClick={onClose}>
            Huỷ
          </button>
          <button type="button" className="button button--gold" disabled={saving} onClick={() => void save()}>
            {saving ? <Spinner /> : <Send size={16} aria-hidden="true" />} Đăng bài
          </button>
        </>
      }
    >
      <label className="console-field">
        Tiêu đề
        <input value={fieldText(form.Title)} onChange={(e) => set('Title', e.target.value)} />
      </label>
      <div className="ck-field-row">
        <label className="console-field">
          Slug
          <input placeholder="auto từ tiêu đề" value={fieldText(form.Slug)} onChange={(e) => set('Slug', e.target.value)} />
        </label>
        <label className="console-field">
          Danh mục
          <select value={fieldText(form.Category) || 'tin-tuc'} onChange={(e) => set('Category', e.target.value)}>
            {POST_CATEGORIES.map((category) => (
              <option key={category.value} value={category.value}>
                {category.label}
              </option>
            ))}
          </select>
        </label>
      </div>
      <label className="console-field">
        Hình ảnh (URL)
        <span className="ck-inline">
          <input value={fieldText(form.Image)} onChange={(e) => set('Image', e.target.value)} />
          <button type="button" className="button" disabled={storingImage} onClick={() => void storeImage()}>
            {storingImage ? <Spinner /> : <ImageDown size={16} aria-hidden="true" />} Lưu ảnh
          </button>
        </span>
      </label>
      <label className="console-field">
        Link ngoài (tuỳ chọn)
        <input placeholder="#" value={fieldText(form.Link)} onChange={(e) => set('Link', e.target.value)} />
      </label>
      <label className="console-field">
        Mô tả ngắn
        <textarea value={fieldText(form.Description)} onChange={(e) => set('Description', e.target.value)} />
      </label>
      <div className="console-field">
        <span>
          <FileText size={14} aria-hidden="true" /> Nội dung (Rich text)
        </span>
        <RichTextEditor
          value={fieldText(form.Content)}
          onChange={onContent}
          placeholder="Soạn nội dung bài viết..."
          uploadImage={uploadPostImage}
        />
      </div>
      <div className="ck-checks">
        <label className="ck-check">
          <input type="checkbox" checked={readsAsOne(form.IsHot)} onChange={(e) => set('IsHot', e.target.checked ? 1 : 0)} />
          Tin HOT
        </label>
        <label className="ck-check">
          <input type="checkbox" checked={readsAsOne(form.IsActive)} onChange={(e) => set('IsActive', e.target.checked ? 1 : 0)} />
          Hiển thị
        </label>
      </div>
    </ConsoleDialog>
  );
}
