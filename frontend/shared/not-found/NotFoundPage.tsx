import { Link } from 'react-router-dom';

/** The page for a path that names no route, without header or footer. */
export function NotFoundPage() {
  return (
    <main className="not-found">
      <h1 className="not-found__code">404</h1>
      <h2>Trang không tồn tại</h2>
      <Link to="/">Về trang chủ</Link>
    </main>
  );
}

/** The same inside the main layout, for pages that find nothing to show. */
export function NotFoundInLayout() {
  return (
    <section className="not-found">
      <h1 className="not-found__code">404</h1>
      <h2>Trang không tồn tại</h2>
      <p>Đường dẫn bạn truy cập không có sẵn hoặc đã bị xoá.</p>
      <Link to="/">Về trang chủ</Link>
    </section>
  );
}
