// Recognises a key sequence typed anywhere on the page except in fields
// meant for other input.

export interface KeySequenceOptions {
  /** The sequence in force at the moment of each key press. */
  sequence(): string;
  /** Typed characters are forgotten after this long without a counted key. */
  gapMs: number;
  /** Called when the typed characters equal the sequence. */
  onMatch(): void;
}

/** Whether key presses aimed at `target` belong to a field and must not count. */
export function isTypingTarget(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  const tag = target.tagName.toLowerCase();
  if (tag === 'textarea' || tag === 'select') return true;
  if (target instanceof HTMLElement && target.isContentEditable) return true;
  if (target.closest('[contenteditable]:not([contenteditable="false"])')) return true;
  if (tag === 'input') {
    const type = (target.getAttribute('type') || 'text').toLowerCase();
    return type !== 'text' && type !== 'search';
  }
  return false;
}

export interface KeySequence {
  handle(event: KeyboardEvent): void;
  dispose(): void;
}

export function createKeySequence(options: KeySequenceOptions): KeySequence {
  let typed = '';
  let resetTimer: ReturnType<typeof setTimeout> | null = null;

  const stopTimer = () => {
    if (resetTimer !== null) clearTimeout(resetTimer);
    resetTimer = null;
  };

  return {
    handle(event) {
      if (isTypingTarget(event.target)) return;
      if (event.ctrlKey || event.altKey || event.metaKey) return;
      if (typeof event.key !== 'string' || event.key.length !== 1) return;
      const ch = event.key.toLowerCase();
      if (!/^[a-z0-9]$/.test(ch)) return;

      const sequence = options.sequence();
      typed = (typed + ch).slice(-sequence.length);
      stopTimer();
      resetTimer = setTimeout(() => {
        typed = '';
        resetTimer = null;
      }, options.gapMs);

      if (typed === sequence) {
        typed = '';
        event.preventDefault();
        options.onMatch();
      }
    },
    dispose: stopTimer,
  };
}
