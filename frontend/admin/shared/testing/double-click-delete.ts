// Test support: a double click on a row's delete button, with the
// confirmation answered yes, must confirm once and send one DELETE.
import { fireEvent, waitFor } from '@testing-library/react';
import { expect, type Mock } from 'vitest';

import type { SeenAdminRequest } from '../../../shared/testing/fake-admin-api';

export async function expectOneDeleteForDoubleClick(
  button: HTMLElement,
  seen: SeenAdminRequest[],
  notices: { success: Mock; error: Mock },
  confirm: Mock,
) {
  fireEvent.click(button);
  fireEvent.click(button);
  await waitFor(() => expect(notices.success).toHaveBeenCalledWith('Đã xoá'));
  expect(confirm).toHaveBeenCalledTimes(1);
  expect(seen.filter((r) => r.method === 'DELETE')).toHaveLength(1);
  expect(notices.error).not.toHaveBeenCalled();
}
