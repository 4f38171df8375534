import { Spinner } from './Spinner';
import './console-kit.css';

/** The spinner of a list still loading, centred in its box. */
export function LoadingBlock() {
  return (
    <div className="ck-loading">
      <Spinner size={28} label="Đang tải" />
    </div>
  );
}
