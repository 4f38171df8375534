import { useState } from 'react';

import { formatNumber } from '../../shared/format/format';
import { START_AMOUNT, amountInForce } from './topup-rules';

export interface AmountChoice {
  preset: number;
  custom: string;
  /** The amount in force: the custom field when not empty, else the preset. */
  amount: number;
  choosePreset(amount: number): void;
  setCustom(text: string): void;
}

/** A panel's amount: a preset (50000 at first) or the custom field; choosing a preset empties the field. */
export function useAmountChoice(): AmountChoice {
  const [preset, setPreset] = useState(START_AMOUNT);
  const [custom, setCustom] = useState('');
  return {
    preset,
    custom,
    amount: amountInForce(custom, preset),
    choosePreset: (amount) => {
      setPreset(amount);
      setCustom('');
    },
    setCustom,
  };
}

interface Props {
  legend: string;
  presets: readonly number[];
  choice: AmountChoice;
}

/**
 * Preset amount buttons and the custom amount field. Choosing a preset
 * empties the field; a preset shows as chosen only while the field is empty.
 */
export function AmountPicker({ legend, presets, choice }: Props) {
  const { preset, custom } = choice;
  return (
    <fieldset className="topup-amounts">
      <legend>{legend}</legend>
      <div className="topup-amounts__grid">
        {presets.map((amount) => {
          const chosen = custom === '' && amount === preset;
          return (
            <button
              key={amount}
              type="button"
              className={`topup-choice${chosen ? ' topup-choice--chosen' : ''}`}
              aria-pressed={chosen}
              onClick={() => choice.choosePreset(amount)}
            >
              {formatNumber(amount)}
            </button>
          );
        })}
      </div>
      <label className="field topup-amounts__custom">
        <span>Hoặc nhập</span>
        {/* Text, not a number input: a number input reports text it cannot
            read as empty, which would put the preset back in force. */}
        <input
          type="text"
          inputMode="numeric"
          autoComplete="off"
          placeholder="Số tiền khác (VNĐ)"
          aria-label="Số tiền khác (VNĐ)"
          value={custom}
          onChange={(event) => choice.setCustom(event.target.value)}
        />
      </label>
    </fieldset>
  );
}
