export interface AutopilotRunAnswer {
  skipped?: boolean;
  reason?: string | null;
  message?: string | null;
  periodKey?: string | null;
  outcome?: string | null;
  actions?: readonly string[] | null;
}

/** What a run of the GST autopilot tells the user: why it skipped, else how it finished. */
export function autopilotRunText(answer: AutopilotRunAnswer): string {
  if (answer.skipped) {
    if (answer.message) return answer.message;
    if (answer.reason === 'no valid gstin') return 'Autopilot skipped: set a valid GSTIN in invoice settings before running.';
    return `Autopilot skipped: ${answer.reason || 'unknown reason'}`;
  }
  const actions = (answer.actions ?? []).slice(0, 4);
  const done = `Autopilot finished for ${answer.periodKey || 'period'} — ${answer.outcome || 'done'}`;
  return actions.length ? `${done} (${actions.join(', ')})` : done;
}
