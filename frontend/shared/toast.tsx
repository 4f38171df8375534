// Toast notifications: one area at the top right, in the site's colours.

import toast, { Toaster } from 'react-hot-toast';

export const TOAST_STYLE = Object.freeze({
  background: '#1a1200',
  color: '#f5e6c8',
  border: '1px solid #3d2f00',
});

export function notifySuccess(text: string) {
  toast.success(text);
}

export function notifyError(text: string) {
  toast.error(text);
}

/** The area toasts appear in; mounted once at the root. */
export function ToastArea() {
  return <Toaster position="top-right" toastOptions={{ style: TOAST_STYLE }} />;
}
