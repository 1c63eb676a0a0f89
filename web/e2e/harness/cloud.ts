// Starts the local cloud stand-in for a test run and speaks to its test controls.
//
//   const cloud = await CloudStandIn.start();        // 127.0.0.2 on a free port, test controls on
//   await cloud.reset();                             // seeded state, no rules, empty request log
//   await cloud.addRule({ path: '/api/v1/auth/me', status: 503 });
//   const log = await cloud.requests();               // what the pages sent (secrets redacted)
//   await cloud.stop();
import { spawn, type ChildProcess } from 'node:child_process';
import { createHash, X509Certificate } from 'node:crypto';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { request as httpsRequest } from 'node:https';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';

import { CLOUD_BINARY, WEB_OUT_DIR } from './paths';

export interface CloudOptions {
  host?: string;
  /** 0 picks a free port. */
  port?: number;
  testControls?: boolean;
  /** Reuse a data folder (its database and certificate) instead of a fresh one. */
  dataDir?: string;
  /** The demo shop's last week of bills, dated back from now, as the demo command starts it. */
  demoWeek?: boolean;
}

export interface CloudAnswer<T = unknown> {
  status: number;
  headers: Record<string, string | string[] | undefined>;
  body: string;
  /** The parsed body, or undefined when it is not JSON. */
  json: T | undefined;
}

/** A test rule: wait, drop the connection, or answer something else for matching requests. */
export interface CloudRule {
  path: string;
  method?: string;
  match?: 'exact' | 'prefix';
  delayMs?: number;
  drop?: 'before' | 'after';
  status?: number;
  code?: string;
  message?: string;
  details?: unknown;
  data?: unknown;
  /** Sent as it is (with `contentType`, text/html by default) instead of the JSON envelope. */
  body?: string;
  contentType?: string;
  times?: number;
}

export interface LoggedRequest {
  seq: number;
  at: number;
  method: string;
  path: string;
  query: Record<string, string>;
  headers: Record<string, string>;
  body: string;
  status: number | null;
  dropped: boolean;
}

export interface CloudSettings {
  rotateRefreshTokens?: boolean;
  accessTokenTtlSec?: number;
  refreshTokenTtlSec?: number;
  clockOffsetSec?: number;
}

export interface MailMessage {
  id: number;
  to: string;
  kind: string;
  subject: string;
  text: string;
  link: string;
  token: string;
}

export interface VersionRecord {
  latest: string;
  minRequired: string;
  notes?: string;
}

const READY_PREFIX = 'listening on ';
const START_TIMEOUT_MS = 30_000;

/** The SHA-256 of the certificate's public key in Base64: what Chromium's SPKI allow-list takes. */
export function spkiHash(certificatePem: string): string {
  const spki = new X509Certificate(certificatePem).publicKey.export({ type: 'spki', format: 'der' });
  return createHash('sha256').update(spki).digest('base64');
}

export class CloudStandIn {
  private constructor(
    readonly origin: string,
    readonly dataDir: string,
    readonly certificatePath: string,
    readonly certificatePem: string,
    private readonly child: ChildProcess,
    private readonly ownsDataDir: boolean,
  ) {}

  static async start(options: CloudOptions = {}): Promise<CloudStandIn> {
    const host = options.host ?? '127.0.0.2';
    const port = options.port ?? 0;
    const ownsDataDir = options.dataDir === undefined;
    const dataDir = options.dataDir ?? mkdtempSync(path.join(tmpdir(), 'kx-cloud-'));
    const args = ['--listen', `${host}:${port}`, '--data', dataDir];
    if (options.testControls ?? true) args.push('--test-controls');
    if (options.demoWeek) args.push('--demo-week');
    // This checkout's own built pages, not those of the checkout the binary was built from.
    if (existsSync(path.join(WEB_OUT_DIR, 'index.html'))) args.push('--web', WEB_OUT_DIR);
    const child = spawn(CLOUD_BINARY, args, { stdio: ['ignore', 'pipe', 'pipe'] });

    let stderr = '';
    child.stderr?.on('data', (chunk: Buffer) => {
      stderr += chunk.toString();
    });
    const origin = await new Promise<string>((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`cloud-dev did not start in time: ${stderr}`)), START_TIMEOUT_MS);
      child.once('error', (e) => {
        clearTimeout(timer);
        reject(new Error(`cannot start ${CLOUD_BINARY}: ${e.message}`));
      });
      child.once('exit', (code) => {
        clearTimeout(timer);
        reject(new Error(`cloud-dev ended (exit ${code}) before it listened: ${stderr}`));
      });
      const lines = createInterface({ input: child.stdout! });
      lines.on('line', (line) => {
        if (!line.startsWith(READY_PREFIX)) return;
        clearTimeout(timer);
        resolve(line.slice(READY_PREFIX.length).split(' ')[0]!);
      });
    });
    const certificatePath = path.join(dataDir, 'tls', 'cert.pem');
    return new CloudStandIn(origin, dataDir, certificatePath, readFileSync(certificatePath, 'utf8'), child, ownsDataDir);
  }

  get host(): string {
    return new URL(this.origin).hostname;
  }

  get port(): number {
    return Number(new URL(this.origin).port);
  }

  /** What Chromium's --ignore-certificate-errors-spki-list needs to trust exactly this certificate. */
  get spkiHash(): string {
    return spkiHash(this.certificatePem);
  }

  async stop(): Promise<void> {
    if (this.child.exitCode === null && this.child.signalCode === null) {
      const exited = new Promise<void>((resolve) => this.child.once('exit', () => resolve()));
      this.child.kill('SIGTERM');
      await exited;
    }
    if (this.ownsDataDir) rmSync(this.dataDir, { recursive: true, force: true });
  }

  /** One HTTPS request to the stand-in, trusting only its certificate. */
  request<T = unknown>(
    method: string,
    urlPath: string,
    body?: unknown,
    headers: Record<string, string> = {},
  ): Promise<CloudAnswer<T>> {
    const payload = body === undefined ? undefined : JSON.stringify(body);
    return new Promise((resolve, reject) => {
      const req = httpsRequest(
        {
          host: this.host,
          port: this.port,
          method,
          path: urlPath,
          ca: this.certificatePem,
          headers: {
            ...(payload === undefined ? {} : { 'Content-Type': 'application/json' }),
            ...headers,
          },
        },
        (res) => {
          const chunks: Buffer[] = [];
          res.on('data', (c: Buffer) => chunks.push(c));
          res.on('end', () => {
            const text = Buffer.concat(chunks).toString('utf8');
            let json: T | undefined;
            try {
              json = JSON.parse(text) as T;
            } catch {
              json = undefined;
            }
            resolve({ status: res.statusCode ?? 0, headers: res.headers, body: text, json });
          });
          res.on('error', reject);
        },
      );
      req.on('error', reject);
      if (payload !== undefined) req.write(payload);
      req.end();
    });
  }

  private async control<T>(method: string, urlPath: string, body?: unknown): Promise<T> {
    const answer = await this.request<{ data: T }>(method, urlPath, body);
    if (answer.status < 200 || answer.status >= 300 || !answer.json)
      throw new Error(`${method} ${urlPath} answered ${answer.status}: ${answer.body}`);
    return answer.json.data;
  }

  async reset(): Promise<void> {
    await this.control('POST', '/_test/reset', {});
  }

  /** Stores shop records (sales, expenses, …) as the organisation's own, dated as they say. */
  async seedShopRecords(orgId: string, records: Record<string, unknown[]>): Promise<void> {
    await this.control('POST', '/_test/shop/records', { orgId, records });
  }

  /** The demo shop's made-up past: `days` days of bills, expenses and WhatsApp messages before it opened. */
  generateDemoHistory(options: { orgId?: string; days?: number; seed?: number } = {}): Promise<{ days: number; bills: number; expenses: number; whatsappMessages: number; from: string; to: string }> {
    return this.control('POST', '/_test/shop/demo-history', options);
  }

  async addRule(rule: CloudRule): Promise<number> {
    return (await this.control<{ id: number }>('POST', '/_test/rules', rule)).id;
  }

  async clearRules(): Promise<void> {
    await this.control('DELETE', '/_test/rules');
  }

  async requests(since = 0): Promise<LoggedRequest[]> {
    return this.control<LoggedRequest[]>('GET', `/_test/requests?since=${since}`);
  }

  async clearRequests(): Promise<void> {
    await this.control('DELETE', '/_test/requests');
  }

  async settings(patch: CloudSettings = {}): Promise<Required<CloudSettings>> {
    return this.control<Required<CloudSettings>>('PUT', '/_test/settings', patch);
  }

  async setAppVersion(manifest: { desktop?: VersionRecord; android?: VersionRecord }): Promise<void> {
    await this.control('PUT', '/_test/app-version', manifest);
  }

  async mail(to: string): Promise<MailMessage[]> {
    return this.control<MailMessage[]>('GET', `/_test/mail?to=${encodeURIComponent(to)}`);
  }

  /** Turns on a second factor for the account; answers its Base32 secret. */
  async enableTotp(email: string): Promise<string> {
    return (await this.control<{ secret: string }>('POST', '/_test/totp', { email })).secret;
  }

  async totpCode(email: string): Promise<string> {
    return (await this.control<{ code: string }>('GET', `/_test/totp?email=${encodeURIComponent(email)}`)).code;
  }
}
