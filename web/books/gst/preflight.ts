export interface PreflightMessage {
  message: string;
}

export interface PreflightConfirm {
  label: string;
  blockers: readonly PreflightMessage[];
  warnings: readonly PreflightMessage[];
}

const SHOWN_MESSAGES = 5;

function counted(n: number, one: string, many: string): string | null {
  if (n <= 0) return null;
  return `${n} ${n === 1 ? one : many}`;
}

/** "1 blocker, 2 warnings": the counts of a pre-flight check, empty parts left out. */
export function preflightSummary(blockers: number, warnings: number): string {
  return [counted(blockers, 'blocker', 'blockers'), counted(warnings, 'warning', 'warnings')].filter(Boolean).join(', ');
}

/** The question asked before a return is downloaded despite its pre-flight findings. */
export function preflightConfirmText({ label, blockers, warnings }: PreflightConfirm): string {
  const messages = [...blockers, ...warnings].map((m) => m.message);
  const bullets = messages.slice(0, SHOWN_MESSAGES).map((m) => `• ${m}`);
  if (messages.length > SHOWN_MESSAGES) bullets.push(`• …and ${messages.length - SHOWN_MESSAGES} more`);
  return [
    `Pre-flight found ${preflightSummary(blockers.length, warnings.length)} for ${label}:`,
    '',
    ...bullets,
    '',
    'Download anyway? Fix these before portal filing.',
  ].join('\n');
}
