/** An on/off switch with its state text beside it. */
export function Switch({
  checked,
  onChange,
  label,
  text,
  disabled = false,
}: {
  checked: boolean;
  onChange(next: boolean): void;
  /** The accessible name of the switch. */
  label: string;
  /** The visible text beside it. */
  text: string;
  disabled?: boolean;
}) {
  return (
    <label className="console-switch">
      <input
        type="checkbox"
        role="switch"
        aria-label={label}
        checked={checked}
        disabled={disabled}
        onChange={(event) => onChange(event.target.checked)}
      />
      <span className="console-switch__track" aria-hidden="true">
        <span className="console-switch__thumb" />
      </span>
      <span className="console-switch__text">{text}</span>
    </label>
  );
}
