import type { MouseEvent } from 'react';

/**
 * The backdrop's mouse-down handler of a console dialog: a press on the
 * backdrop itself closes the dialog, except the second press of a double
 * click. The button that opened the dialog sits outside it, so that press
 * would close the dialog it just opened.
 */
export function closeOnPressOutside(onClose: () => void) {
  return (event: MouseEvent<HTMLElement>) => {
    if (event.target === event.currentTarget && event.detail < 2) onClose();
  };
}
