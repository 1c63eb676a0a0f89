/**
 * Server messages that carry a name or a number, reworded with that part kept. Each pattern must
 * match the whole trimmed message; they are tried in this order, so the plain stock message comes
 * before its source-branch form only because its closing quote anchors it at the end.
 * The texts are replacement templates: `$<x>` is the captured part, `$&` the whole message.
 */
const MESSAGE_PATTERNS: readonly { readonly match: RegExp; readonly text: string }[] = [
  { match: /^Inventory item not found for "(?<x>.+)"$/s, text: 'Product not found in inventory: $<x>.' },
  { match: /^No product found for barcode (?<x>.+)$/s, text: 'No product found for barcode $<x>.' },
  { match: /^Insufficient stock for "(?<x>.+)"$/s, text: 'Not enough stock for $<x>. Reduce quantity or restock.' },
  { match: /^Insufficient stock for "(?<x>.+)" at source branch$/s, text: 'Not enough stock for $<x> at the source branch.' },
  { match: /^Not enough stock to reverse purchase for "(?<x>.+)"$/s, text: 'Not enough stock to reverse purchase for $<x>.' },
  { match: /^Category "(?<x>.+)" already exists$/s, text: 'Category "$<x>" already exists.' },
  {
    match: /^You can belong to at most (?<n>\d+) organizations$/,
    text: 'You can join up to $<n> businesses. Leave one before joining another.',
  },
  { match: /^Cashier code "(?<x>.+)" is already used by (?<y>.+)$/s, text: 'Cashier code "$<x>" is already used by $<y>.' },
  { match: /^Packer code "(?<x>.+)" is already used by (?<y>.+)$/s, text: 'Packer code "$<x>" is already used by $<y>.' },
  { match: /^You must be within \d+ m of the shop to check in \(\d+ m away\)\.$/, text: '$&' },
];

/** The user text for a message of one of the known forms, or undefined. */
export function messagePatternText(message: string): string | undefined {
  const trimmed = message.trim();
  const pattern = MESSAGE_PATTERNS.find(({ match }) => match.test(trimmed));
  return pattern ? trimmed.replace(pattern.match, pattern.text) : undefined;
}
