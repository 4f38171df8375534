import { RecordTable } from '../shared/record-table/RecordTable';
import { BANNER_TABLE } from './banner-table';

export default function NewsBannersPage() {
  return <RecordTable config={BANNER_TABLE} />;
}
