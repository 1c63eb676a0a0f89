/** Tax within one state (central and state halves) or between states (integrated). */
export type SupplyType = 'INTRA' | 'INTER';
