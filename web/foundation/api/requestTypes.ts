/** Request options of the client's four request functions. */
export interface ApiRequestInit extends RequestInit {
  /** Abort the request after this many milliseconds; absent or not positive: no time-out. */
  readonly timeoutMs?: number;
}
