/**
 * Where the page runs: inside the desktop shell, inside the Android app, or in an ordinary
 * browser, and whether the shell serves the page itself.
 */
import { CLOUD_SETTINGS } from '../config';
import { currentShellEnvironment, type ShellEnvironment } from './shellEnvironment';
import { SHELL_CONSTANTS } from './shellConstants.generated';

const ASSET_HOST = SHELL_CONSTANTS.assetHost;
const PAGE_HOST = SHELL_CONSTANTS.pageHost;
const PAGE_SCHEME = `${SHELL_CONSTANTS.pageScheme}:`;
const ASSET_SCHEME = 'asset:';

/** Hosts that only ever name this machine. */
const LOCAL_HOSTS: readonly string[] = ['localhost', '127.0.0.1', '0.0.0.0', PAGE_HOST, ASSET_HOST];

/** Ports of the development page server. */
const DEVELOPMENT_PAGE_PORTS: readonly string[] = ['3000', '3001'];

/** The product part of the shell's user agent token ("KalvendrixNative"). */
const PRODUCT_TOKEN = SHELL_CONSTANTS.userAgentToken.split('/')[0] ?? SHELL_CONSTANTS.userAgentToken;
const DESKTOP_TOKEN = new RegExp(`\\b${SHELL_CONSTANTS.userAgentToken.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&')}\\b`, 'i');
const MOBILE_UA_WORDS = ['Android', 'iPhone', 'iPad', 'Mobile'];

/**
 * The Android app announces itself through this global: an object whose `isNativePlatform()`
 * or `getPlatform()` tells that the page runs in the app.
 */
export const MOBILE_RUNTIME_GLOBAL = '__KALVENDRIX_MOBILE__';

interface MobileRuntime {
  isNativePlatform?: () => boolean;
  getPlatform?: () => string;
}

function hasShellBridge(env: ShellEnvironment): boolean {
  return SHELL_CONSTANTS.bridgeGlobalNames.some((name) => env.globals[name] != null);
}

export function isDesktopShellRuntime(env: ShellEnvironment = currentShellEnvironment()): boolean {
  if (hasShellBridge(env)) return true;
  if (env.hostname === PAGE_HOST || env.hostname === ASSET_HOST) return true;
  if (env.protocol === ASSET_SCHEME || env.protocol === PAGE_SCHEME) return true;
  return env.userAgent.includes(PRODUCT_TOKEN) && DESKTOP_TOKEN.test(env.userAgent);
}

function mobileRuntimeReportsNative(env: ShellEnvironment): boolean {
  const runtime = env.globals[MOBILE_RUNTIME_GLOBAL] as MobileRuntime | null | undefined;
  if (!runtime || typeof runtime !== 'object') return false;
  try {
    if (typeof runtime.isNativePlatform === 'function' && runtime.isNativePlatform()) return true;
    const platform = typeof runtime.getPlatform === 'function' ? runtime.getPlatform() : '';
    return platform === 'android' || platform === 'ios';
  } catch {
    return false;
  }
}

export function isMobileShellRuntime(env: ShellEnvironment = currentShellEnvironment()): boolean {
  if (isDesktopShellRuntime(env)) return false;
  if (mobileRuntimeReportsNative(env)) return true;
  return env.userAgent.includes(PRODUCT_TOKEN) && MOBILE_UA_WORDS.some((word) => env.userAgent.includes(word));
}

/** The Android app is the only mobile shell. */
export const isAndroidShellRuntime = isMobileShellRuntime;

export function isNativeShell(env: ShellEnvironment = currentShellEnvironment()): boolean {
  return isDesktopShellRuntime(env) || isMobileShellRuntime(env);
}

function hostOf(host: string): string {
  const text = host.trim().toLowerCase();
  if (!text) return '';
  try {
    return new URL(`https://${text}`).hostname;
  } catch {
    return text;
  }
}

/** The host is one of the cloud's own public hosts. */
export function isRemoteProductionHost(host: string, cloudHosts: readonly string[] = CLOUD_SETTINGS.hosts): boolean {
  const name = hostOf(host);
  return name !== '' && cloudHosts.includes(name);
}

function portOfLocalOrigin(origin: string): string | null {
  if (!origin) return null;
  try {
    const url = new URL(origin.includes('://') ? origin : `https://${origin}`);
    if (!LOCAL_HOSTS.includes(url.hostname.toLowerCase())) return null;
    return url.port || (url.protocol === 'http:' ? '80' : '443');
  } catch {
    return null;
  }
}

/**
 * A page of the development page server: a local host at its usual ports, or at the port of
 * a cloud origin that the build set to this machine.
 */
export function isOnDevelopmentPageServer(
  env: ShellEnvironment = currentShellEnvironment(),
  configuredOrigin: string = CLOUD_SETTINGS.configuredOrigin,
): boolean {
  if (!LOCAL_HOSTS.includes(env.hostname)) return false;
  if (DEVELOPMENT_PAGE_PORTS.includes(env.port)) return true;
  const port = portOfLocalOrigin(configuredOrigin);
  const pagePort = env.port || (env.protocol === 'http:' ? '80' : env.protocol === 'https:' ? '443' : '');
  return port !== null && pagePort !== '' && port === pagePort;
}

/**
 * The shell serves this page itself. Beyond the addresses the shell has used elsewhere, this
 * accepts its real origin here: the page scheme at the page host, and plain http at the page
 * host, so that route requests on that origin are rewritten to the built-in pages.
 */
export function isBundledDesktopShell(env: ShellEnvironment = currentShellEnvironment()): boolean {
  if (!isDesktopShellRuntime(env)) return false;
  if (isOnDevelopmentPageServer(env) || isRemoteProductionHost(env.hostname)) return false;
  const { protocol, hostname } = env;
  if (hostname === ASSET_HOST) return true;
  if (protocol === ASSET_SCHEME || protocol === PAGE_SCHEME) return true;
  if (protocol === 'https:') return hostname === PAGE_HOST || hostname === 'localhost';
  if (protocol === 'http:') return hostname === PAGE_HOST || hostname === 'localhost' || hostname === '127.0.0.1';
  return false;
}

export const isBundledNativeStaticShell = isBundledDesktopShell;

/** This build is the built-in page set that the shell carries. */
export function isNativeStaticShellBuild(): boolean {
  return true;
}
