/**
 * The real identifier of a route opened through its built-in page, where the path holds "_"
 * and the query the identifier's short form.
 */
import {
  identifierSegments,
  NATIVE_STATIC_PLACEHOLDER,
  NATIVE_TOKEN_PARAM,
  nativeIdParamName,
  routeTokenSegment,
} from './bundledPath';
import { decodeNativeId } from './nativeId';
import { currentShellEnvironment, type ShellEnvironment } from './shellEnvironment';

/**
 * `segment` is the route parameter, `nativeId` the query value that goes with it; `position`
 * says which of the route's identifiers it is (0 for the first), for the fallbacks that read
 * the current address.
 */
export function resolveNativeRouteId(
  segment: string | null | undefined,
  nativeId?: string | null,
  position = 0,
  env: ShellEnvironment = currentShellEnvironment(),
): string {
  if (segment && segment !== NATIVE_STATIC_PLACEHOLDER) return decodeNativeId(segment);
  if (nativeId && nativeId.trim() !== '') return decodeNativeId(nativeId);
  const fromPath = identifierSegments(env.pathname)[position];
  if (fromPath) return fromPath;
  const fromQuery = new URLSearchParams(env.search).get(nativeIdParamName(position));
  if (fromQuery && fromQuery.trim() !== '') return decodeNativeId(fromQuery);
  return segment ?? '';
}

/** The invitation token of a token route opened through its built-in page. */
export function resolveNativeRouteToken(
  segment: string | null | undefined,
  token?: string | null,
  env: ShellEnvironment = currentShellEnvironment(),
): string {
  if (segment && segment !== NATIVE_STATIC_PLACEHOLDER) return segment;
  if (token && token.trim() !== '') return token.trim();
  const fromPath = routeTokenSegment(env.pathname);
  if (fromPath) return fromPath;
  const fromQuery = new URLSearchParams(env.search).get(NATIVE_TOKEN_PARAM);
  if (fromQuery && fromQuery.trim() !== '') return fromQuery.trim();
  return segment ?? '';
}
