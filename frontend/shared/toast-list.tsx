import { Toaster } from 'react-hot-toast';

export const TOAST_STYLE = Object.freeze({
  background: '#1a1200',
  color: '#f5e6c8',
  border: '1px solid #3d2f00',
});

/** The toasts themselves, below the header so a toast never covers the account area. */
export function ToastList() {
  return <Toaster position="top-right" containerStyle={{ top: 72 }} toastOptions={{ style: TOAST_STYLE }} />;
}
