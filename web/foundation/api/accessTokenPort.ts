/**
 * Where the client gets the shell session's access token. The session code plugs its own provider
 * in (it refreshes a token that is about to expire); until then there is no token and the cloud
 * answers UNAUTHORIZED, which is the truth.
 */

export type AccessTokenProvider = () => Promise<string | null>;

const noToken: AccessTokenProvider = async () => null;

let provider: AccessTokenProvider = noToken;

export function setAccessTokenProvider(next: AccessTokenProvider | null): void {
  provider = next ?? noToken;
}

/** The current access token, or null. A provider that fails counts as no token. */
export async function readAccessToken(): Promise<string | null> {
  try {
    const token = await provider();
    return typeof token === 'string' && token !== '' ? token : null;
  } catch {
    // Sending without a token lets the cloud refuse with its own sign-in sentence.
    return null;
  }
}
