/**
 * Where a sign-in may send the page afterwards: a path of this application only. A callback comes
 * from the address bar or the cloud's redirect, so anything that could leave the origin (a scheme,
 * "//host", a backslash that browsers read as "/", control characters that they drop) is refused.
 */

const PROBE_ORIGIN = 'https://callback.invalid';

const CONTROL_CHARACTERS = /[\u0000-\u001f\u007f]/;

/** The normalised same-origin path (with its query and fragment), or null when the text is not one. */
export function safeSameOriginPath(value: unknown): string | null {
  if (typeof value !== 'string' || !value.startsWith('/') || value.startsWith('//')) return null;
  if (value.includes('\\') || value.includes('://') || CONTROL_CHARACTERS.test(value)) return null;
  let url: URL;
  try {
    url = new URL(value, PROBE_ORIGIN);
  } catch {
    return null;
  }
  if (url.origin !== PROBE_ORIGIN) return null;
  const path = `${url.pathname}${url.search}${url.hash}`;
  // "/.//host" normalises to "//host", which a later navigation would read as another site.
  return path.startsWith('//') ? null : path;
}

/** The path alone: the query and fragment dropped. */
export function pathOnly(path: string): string {
  const end = path.search(/[?#]/);
  return end === -1 ? path : path.slice(0, end);
}
