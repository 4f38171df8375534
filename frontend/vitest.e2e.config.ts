// End-to-end tests: the built launcher and portal server driven through
// Chromium. Run with "npm run e2e" after the CMake build.
import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    include: ['e2e/**/*.e2e.ts'],
    environment: 'node',
    globalSetup: ['e2e/support/global-setup.ts'],
    // One suite at a time: each starts its own servers and browser, and the
    // machines have two cores.
    fileParallelism: false,
    testTimeout: 180_000,
    hookTimeout: 180_000,
    watch: false,
  },
});
