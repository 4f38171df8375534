import { fileURLToPath } from 'node:url';

import react from '@vitejs/plugin-react';
import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';

const repoRoot = fileURLToPath(new URL('..', import.meta.url));

/**
 * Puts the launcher's bridge script first in the head, as a plain script.
 * Vite leaves classic scripts alone but warns about each one it meets in the
 * template, so the tag is added after its HTML processing instead.
 */
function hostBridgeFirst(): Plugin {
  return {
    name: 'tavrin-host-bridge-first',
    transformIndexHtml: {
      order: 'post',
      handler: () => [{ tag: 'script', attrs: { src: '/host-bridge.js' }, injectTo: 'head-prepend' }],
    },
  };
}

/**
 * Lets the player pages' own chunks load beside the shell bundle instead of
 * after it has run: every page file is the same shell, so each names the
 * chunks of all player routes (small) as module preloads; console chunks
 * are left to load on demand.
 */
function preloadPlayerPages(): Plugin {
  return {
    name: 'tavrin-preload-player-pages',
    transformIndexHtml: {
      order: 'post',
      handler: (_html, context) => {
        const chunks = Object.values(context.bundle ?? {}).filter(
          (output) => output.type === 'chunk' && output.isDynamicEntry && /\/portal\//.test(output.facadeModuleId ?? ''),
        );
        const styles = chunks.flatMap((chunk) => [...(chunk.viteMetadata?.importedCss ?? [])]);
        return [
          ...chunks.map((chunk) => ({
            tag: 'link',
            attrs: { rel: 'modulepreload', crossorigin: true, href: `/${chunk.fileName}` },
            injectTo: 'head' as const,
          })),
          ...styles.map((file) => ({
            tag: 'link',
            attrs: { rel: 'preload', as: 'style', crossorigin: true, href: `/${file}` },
            injectTo: 'head' as const,
          })),
        ];
      },
    },
  };
}

export default defineConfig({
  plugins: [react(), hostBridgeFirst(), preloadPlayerPages()],
  server: {
    // The launcher's bridge-script tests live outside frontend/.
    fs: { allow: [repoRoot] },
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsDir: 'assets',
  },
  test: {
    // Tests of the pages and of the launcher's bridge script, which lives
    // beside the C++ that serves it.
    dir: repoRoot,
    include: ['frontend/**/*.test.{ts,tsx}', 'launcher/ui/**/*.test.ts'],
    exclude: ['**/node_modules/**', '**/dist/**', 'build/**'],
    environment: 'jsdom',
    watch: false,
  },
});
