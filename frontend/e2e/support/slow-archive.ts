// An archive host that trickles its bytes, so a download is still running
// when the player presses "Dừng".
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';

export interface SlowArchive {
  url: string;
  /** How many downloads were started and how many ended before their last byte. */
  stats(): { started: number; abandoned: number };
  close(): Promise<void>;
}

export function serveSlowArchive(totalBytes = 64 * 1024 * 1024, chunkBytes = 16 * 1024, everyMs = 50): Promise<SlowArchive> {
  let started = 0;
  let abandoned = 0;
  const chunk = Buffer.alloc(chunkBytes, 0x5a);
  const server: Server = createServer((request, response) => {
    started++;
    response.writeHead(200, { 'Content-Type': 'application/zip', 'Content-Length': String(totalBytes) });
    let sent = 0;
    const timer = setInterval(() => {
      if (sent >= totalBytes) {
        clearInterval(timer);
        response.end();
        return;
      }
      const size = Math.min(chunkBytes, totalBytes - sent);
      sent += size;
      response.write(chunk.subarray(0, size));
    }, everyMs);
    request.socket.on('close', () => {
      clearInterval(timer);
      if (sent < totalBytes) abandoned++;
    });
  });
  return new Promise((resolve) =>
    server.listen(0, '127.0.0.1', () => {
      const port = (server.address() as AddressInfo).port;
      resolve({
        url: `http://127.0.0.1:${port}/slow/tavrin-full.zip`,
        stats: () => ({ started, abandoned }),
        close: () =>
          new Promise((done) => {
            server.closeAllConnections();
            server.close(() => done());
          }),
      });
    }),
  );
}
