import { RecordTable } from '../shared/record-table/RecordTable';
import { CARD_TABLE } from './card-table';

export default function CardsPage() {
  return <RecordTable config={CARD_TABLE} />;
}
