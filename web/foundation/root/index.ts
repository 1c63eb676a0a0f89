export { NativeStaticRoot, type NativeStaticRootProps } from './NativeStaticRoot';
export { Providers, type ProvidersProps } from './Providers';
export type { RootPorts } from './rootPorts';
export { ThemeInitScript } from './ThemeInitScript';
export { NativeSigningInScreen, retryNativeSignIn } from './NativeSigningInScreen';
export { NativeSessionGate, showsSigningInLayer } from './NativeSessionGate';
export { SessionNotVerifiedBanner } from './SessionNotVerifiedBanner';
export { DESKTOP_SCALE_MAX, DESKTOP_SCALE_MIN, DesktopScaleMark, isDenseDesktopScale } from './DesktopScaleMark';
export {
  CHUNK_RELOAD_AT_KEY,
  CHUNK_RELOAD_COUNT_KEY,
  isChunkLoadError,
  isRecoverableClientLoadError,
  MAX_CHUNK_RELOADS,
  shouldAutoReloadForChunkError,
} from './chunkReload';
export { PageErrorView, type ErrorViewProps } from './PageErrorView';
export { GlobalErrorView } from './GlobalErrorView';
export { ROOT_TEXTS, SIGNING_IN_SLOW_MS } from './rootTexts';
export { useNativeShell } from './useNativeShell';
export { isGateSignInPath } from './signInPaths';
