/** A desktop shell bridge that records every command and answers as the test says. */
import { SHELL_CONSTANTS } from '@/foundation/shell';

export interface RecordedCommand {
  command: string;
  args: Record<string, unknown>;
}

export type FakeAnswer = (args: Record<string, unknown>) => unknown;

export function installFakeShell(answers: Partial<Record<string, FakeAnswer>> = {}) {
  const calls: RecordedCommand[] = [];
  const name = SHELL_CONSTANTS.bridgeGlobalNames[0]!;
  const invoke = async (command: string, args: Record<string, unknown>) => {
    calls.push({ command, args });
    const answer = answers[command];
    if (answer) return answer(args);
    return command === 'list_printers' ? [] : null;
  };
  (window as unknown as Record<string, unknown>)[name] = { invoke };
  return {
    calls,
    commands: () => calls.map((c) => c.command),
    uninstall: () => {
      delete (window as unknown as Record<string, unknown>)[name];
    },
  };
}

export function removeFakeShell(): void {
  for (const name of SHELL_CONSTANTS.bridgeGlobalNames) delete (window as unknown as Record<string, unknown>)[name];
}

export function base64Bytes(text: unknown): number[] {
  return Array.from(atob(String(text)), (c) => c.charCodeAt(0));
}
