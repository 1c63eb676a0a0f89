/**
 * The sentence for a refused form: the first validation issue, named after its field
 * ("customerName" reads "customer name").
 */

interface ValidationIssue {
  readonly path: readonly unknown[];
  readonly code?: unknown;
  readonly message?: unknown;
  readonly received?: unknown;
  readonly origin?: unknown;
}

function firstIssue(details: unknown): ValidationIssue | null {
  if (!Array.isArray(details) || details.length === 0) return null;
  const first: unknown = details[0];
  if (typeof first !== 'object' || first === null) return null;
  const path: unknown = (first as { path?: unknown }).path;
  return Array.isArray(path) ? (first as ValidationIssue) : null;
}

function fieldLabel(path: readonly unknown[]): string {
  if (path.length === 0) return 'this field';
  return String(path[path.length - 1])
    .replace(/([A-Z])/g, ' $1')
    .toLowerCase()
    .trim();
}

/** The text for the first issue of a validation list, or null when `details` is no such list. */
export function validationDetailText(details: unknown): string | null {
  const issue = firstIssue(details);
  if (!issue) return null;
  const label = fieldLabel(issue.path);
  switch (issue.code) {
    case 'invalid_type':
      return issue.received === 'null' || issue.received === 'undefined' || issue.received === null
        ? `Please fill in ${label}`
        : `Please enter a valid ${label}`;
    case 'too_small':
      return issue.origin === 'string' ? `${label} is too short` : `${label} must be greater than zero`;
    case 'invalid_format':
      if (issue.path[issue.path.length - 1] === 'email') return 'Please enter a valid email address';
      break;
  }
  const own = typeof issue.message === 'string' ? issue.message.trim() : '';
  return own !== '' && !own.startsWith('Invalid input') ? own : `Please check ${label}`;
}
