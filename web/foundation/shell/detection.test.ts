import { describe, expect, it } from 'vitest';
import {
  isBundledDesktopShell,
  isDesktopShellRuntime,
  isMobileShellRuntime,
  isNativeShell,
  isOnDevelopmentPageServer,
  isRemoteProductionHost,
  MOBILE_RUNTIME_GLOBAL,
} from './detection';
import { shellEnvironmentFor } from './shellEnvironment';

const BROWSER_UA = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36';
const SHELL_UA = `${BROWSER_UA} KalvendrixNative/Windows`;
const bridge = { __KALVENDRIX__: { invoke: () => Promise.resolve(null) } };

describe('where the page runs', () => {
  it.each([
    // address, user agent, globals, desktop shell, served by the shell
    ['kalvendrix://app.localhost/login/', SHELL_UA, bridge, true, true],
    ['kalvendrix://app.localhost/login/', BROWSER_UA, {}, true, true],
    ['http://app.localhost/dashboard/', BROWSER_UA, {}, true, true],
    ['https://app.localhost/dashboard/', BROWSER_UA, {}, true, true],
    ['http://asset.localhost/dashboard/', BROWSER_UA, {}, true, true],
    ['asset://localhost/dashboard/', BROWSER_UA, {}, true, true],
    ['http://127.0.0.1/dashboard/', SHELL_UA, {}, true, true],
    ['https://localhost/dashboard/', SHELL_UA, {}, true, true],
    ['https://127.0.0.1/dashboard/', SHELL_UA, {}, true, false],
    ['http://localhost:3000/dashboard/', SHELL_UA, bridge, true, false],
    ['http://127.0.0.1:3001/dashboard/', SHELL_UA, {}, true, false],
    ['https://kalvendrix.example/dashboard/', SHELL_UA, bridge, true, false],
    ['https://www.kalvendrix.example/login/', SHELL_UA, {}, true, false],
    ['https://kalvendrix.example/dashboard/', BROWSER_UA, {}, false, false],
    ['https://shop.test/', BROWSER_UA, { __KALVENDRIX_INTERNALS__: {} }, true, false],
    ['https://shop.test/', BROWSER_UA, { __KALVENDRIX__: null }, false, false],
  ])('%s (%#)', (address, userAgent, globals, desktop, bundled) => {
    const env = shellEnvironmentFor(address, { userAgent, globals });
    expect(isDesktopShellRuntime(env)).toBe(desktop);
    expect(isBundledDesktopShell(env)).toBe(bundled);
  });

  it.each([
    [`${BROWSER_UA} KalvendrixNative/WINDOWS`, true],
    [`${BROWSER_UA} KalvendrixNative/windows`, true],
    [`${BROWSER_UA} kalvendrixnative/windows`, false],
    [`${BROWSER_UA} KALVENDRIXNATIVE/WINDOWS`, false],
    [`${BROWSER_UA} KalvendrixNative/Windows10`, false],
    [`${BROWSER_UA} KalvendrixNative/Android`, false],
    [BROWSER_UA, false],
  ])('tells the shell by its user agent: %s', (userAgent, desktop) => {
    expect(isDesktopShellRuntime(shellEnvironmentFor('https://shop.test/', { userAgent }))).toBe(desktop);
  });

  it.each([
    ['KalvendrixNative/Android 14 Mobile', {}, true],
    ['Mozilla/5.0 (iPhone) KalvendrixNative', {}, true],
    ['Mozilla/5.0 (Linux; Android 14) Mobile', {}, false],
    [BROWSER_UA, { [MOBILE_RUNTIME_GLOBAL]: { isNativePlatform: () => true } }, true],
    [BROWSER_UA, { [MOBILE_RUNTIME_GLOBAL]: { isNativePlatform: () => false, getPlatform: () => 'android' } }, true],
    [BROWSER_UA, { [MOBILE_RUNTIME_GLOBAL]: { isNativePlatform: () => false, getPlatform: () => 'web' } }, false],
    [BROWSER_UA, { [MOBILE_RUNTIME_GLOBAL]: { getPlatform: () => { throw new Error('gone'); } } }, false],
    // The desktop shell is never the mobile app, whatever else the page sees.
    [`${SHELL_UA} Mobile`, { [MOBILE_RUNTIME_GLOBAL]: { isNativePlatform: () => true } }, false],
  ])('tells the Android app: %s', (userAgent, globals, mobile) => {
    const env = shellEnvironmentFor('https://shop.test/', { userAgent, globals });
    expect(isMobileShellRuntime(env)).toBe(mobile);
    expect(isNativeShell(env)).toBe(mobile || isDesktopShellRuntime(env));
  });

  it('outside any window (pages rendered at build time) is an ordinary browser', () => {
    const env = { protocol: '', hostname: '', port: '', pathname: '', search: '', userAgent: '', globals: {} };
    expect(isDesktopShellRuntime(env)).toBe(false);
    expect(isBundledDesktopShell(env)).toBe(false);
  });

  it.each([
    ['kalvendrix.example', true],
    ['WWW.Kalvendrix.Example', true],
    ['kalvendrix.example:443', true],
    ['api.kalvendrix.example', false],
    ['kalvendrix.example.evil.test', false],
    ['', false],
  ])('knows the cloud site by its host: %s', (host, expected) => {
    expect(isRemoteProductionHost(host)).toBe(expected);
  });

  it.each([
    ['http://localhost:3000/', '', true],
    ['http://app.localhost:3001/', '', true],
    ['http://localhost:4000/', 'http://localhost:4000', true],
    ['http://localhost/', 'http://localhost', true],
    ['http://localhost:4000/', 'https://127.0.0.2:8443', false],
    ['http://shop.test:3000/', '', false],
    ['kalvendrix://app.localhost/', 'https://localhost', false],
  ])('knows the development page server: %s with origin %j', (address, configuredOrigin, expected) => {
    expect(isOnDevelopmentPageServer(shellEnvironmentFor(address), configuredOrigin)).toBe(expected);
  });
});
