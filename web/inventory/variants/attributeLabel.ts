import { upperFirst } from '../sectors/variantAxis';

const ATTRIBUTE_LABELS: Readonly<Record<string, string>> = {
  material: 'Material',
  gender: 'Gender',
  model: 'Model',
  serial: 'Serial',
  warrantyMonths: 'Warranty',
  weight: 'Weight',
  volume: 'Volume',
  shade: 'Shade',
  dimensions: 'Size',
  metal: 'Metal',
  purity: 'Purity',
  grossWeight: 'Gross wt',
  netWeight: 'Net wt',
  author: 'Author',
  publisher: 'Publisher',
  duration: 'Duration',
  batch: 'Batch',
  fit: 'Fit',
  pattern: 'Pattern',
};

/** The heading of an item's extra field; unknown keys are split into words ("recipeYield" → "Recipe Yield"). */
export function attributeLabel(key: string): string {
  if (Object.hasOwn(ATTRIBUTE_LABELS, key)) return ATTRIBUTE_LABELS[key] as string;
  return upperFirst(key.replace(/([a-z0-9])([A-Z])/g, '$1 $2'));
}
