const AXIS_LABELS: Readonly<Record<string, string>> = {
  size: 'Size',
  color: 'Colour',
  colour: 'Colour',
  pack: 'Pack',
  variant: 'Variant',
  model: 'Model',
  weight: 'Weight',
  volume: 'Volume',
};

export function upperFirst(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

/** The axis word as the normalised key: trimmed, lower-cased, "variant" when empty. */
export function normalizeVariantAxis(axis: unknown): string {
  const word = typeof axis === 'string' ? axis.trim().toLowerCase() : '';
  return word === '' ? 'variant' : word;
}

/** The heading of what variants vary by ("Size", "Colour", …; other words capitalised). */
export function variantAxisLabel(axis: unknown): string {
  const word = normalizeVariantAxis(axis);
  return Object.hasOwn(AXIS_LABELS, word) ? (AXIS_LABELS[word] as string) : upperFirst(word);
}
