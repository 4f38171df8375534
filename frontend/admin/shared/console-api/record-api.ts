// The four requests of a RecordTable resource.
import { rowsOfReply, type RecordRow } from '../record-table/record-table-rules';
import { consoleDelete, consoleGet, consolePatch, consolePost } from '../../../shared/admin-session/console-request';

export async function listRecords(endpoint: string): Promise<RecordRow[]> {
  return rowsOfReply(await consoleGet<unknown>(endpoint));
}

export async function createRecord(endpoint: string, form: RecordRow): Promise<void> {
  await consolePost(endpoint, form);
}

export async function updateRecord(endpoint: string, id: string | number, form: RecordRow): Promise<void> {
  await consolePatch(`${endpoint}/${id}`, form);
}

export async function deleteRecord(endpoint: string, id: string | number): Promise<void> {
  await consoleDelete(`${endpoint}/${id}`);
}
