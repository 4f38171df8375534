import { cleanup, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { lazyPart } from './lazy-part';

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('lazyPart', () => {
  it('renders the part once its code is here, with its props', async () => {
    const Greeting = lazyPart(async () => ({ name }: { name: string }) => <p>Xin chào {name}</p>, 'the greeting');
    render(<Greeting name="hiep" />);
    expect(await screen.findByText('Xin chào hiep')).toBeTruthy();
  });

  it('leaves the part empty and the page working when its code cannot be had', async () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const failure = new Error('Failed to fetch dynamically imported module');
    const Dialog = lazyPart<object>(() => Promise.reject(failure), 'the sign-in dialog');
    render(
      <main>
        <h1>Trang chủ</h1>
        <Dialog />
      </main>,
    );
    await waitFor(() => expect(logged).toHaveBeenCalledWith('Failed to load the sign-in dialog:', failure));
    expect(screen.getByRole('heading', { name: 'Trang chủ' })).toBeTruthy();
    expect(screen.getByRole('main').children).toHaveLength(1);
  });
});
