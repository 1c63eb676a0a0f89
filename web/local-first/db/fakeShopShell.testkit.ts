import { shellEnvironmentFor, type ShellEnvironment } from '@/foundation/shell/shellEnvironment';
import { SHELL_CONSTANTS } from '@/foundation/shell/shellConstants.generated';

export interface ShellCall {
  cmd: string;
  args: Record<string, unknown>;
}

/**
 * The shell's shop store as the pages see it through the bridge: snapshots kept per
 * organisation as bytes, answered as Base64, with failures and slow saves on request.
 */
export class FakeShopShell {
  readonly stored = new Map<string, Buffer>();
  readonly calls: ShellCall[] = [];
  /** Text `load_shop_db` refuses with, per organisation. */
  readonly loadRefusals = new Map<string, string>();
  /** Raw answers of `load_shop_db`, per organisation, instead of the stored bytes. */
  readonly loadAnswers = new Map<string, unknown>();
  /** Refusal texts for the next `save_shop_db` calls, in order. */
  saveRefusals: string[] = [];
  /** When set, every save waits for this before it stores. */
  saveGate: (() => Promise<void>) | null = null;
  /** Saves answer null, as a bridge does when the command did not run. */
  nullSaves = false;
  savesInFlight = 0;
  maxSavesInFlight = 0;

  readonly env: ShellEnvironment = shellEnvironmentFor('kalvendrix://app.localhost/shop/b/_/counter/', {
    globals: { [SHELL_CONSTANTS.bridgeGlobalNames[0]]: { invoke: (cmd: string, args: unknown) => this.invoke(cmd, args) } },
  });

  callsOf(cmd: string): ShellCall[] {
    return this.calls.filter((call) => call.cmd === cmd);
  }

  storeText(orgId: string, text: string): void {
    this.stored.set(orgId, Buffer.from(text, 'utf8'));
  }

  storeSnapshot(snapshot: { orgId: string }): void {
    this.storeText(snapshot.orgId, JSON.stringify(snapshot));
  }

  /** The last snapshot saved for the organisation, parsed. */
  savedSnapshot(orgId: string): Record<string, unknown> {
    const bytes = this.stored.get(orgId);
    if (!bytes) throw new Error(`nothing stored for ${orgId}`);
    return JSON.parse(bytes.toString('utf8')) as Record<string, unknown>;
  }

  async invoke(cmd: string, rawArgs: unknown): Promise<unknown> {
    const args = (rawArgs ?? {}) as Record<string, unknown>;
    this.calls.push({ cmd, args });
    const orgId = String(args.orgId ?? '');
    switch (cmd) {
      case 'load_shop_db': {
        const refusal = this.loadRefusals.get(orgId);
        if (refusal !== undefined) throw refusal;
        if (this.loadAnswers.has(orgId)) return this.loadAnswers.get(orgId);
        return this.stored.get(orgId)?.toString('base64') ?? null;
      }
      case 'save_shop_db': {
        this.savesInFlight += 1;
        this.maxSavesInFlight = Math.max(this.maxSavesInFlight, this.savesInFlight);
        try {
          if (this.saveGate) await this.saveGate();
          const refusal = this.saveRefusals.shift();
          if (refusal !== undefined) throw refusal;
          if (this.nullSaves) return null;
          this.stored.set(orgId, Buffer.from(String(args.dataBase64), 'base64'));
          return { path: `/data/Tessaron/${orgId}/shop.db` };
        } finally {
          this.savesInFlight -= 1;
        }
      }
      case 'list_shop_orgs':
        return [...new Set([...this.stored.keys(), ...this.loadRefusals.keys(), ...this.loadAnswers.keys()])];
      default:
        throw `Unknown command ${cmd}`;
    }
  }
}
